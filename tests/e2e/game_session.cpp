// SPDX-License-Identifier: MIT
// game_session.cpp: the scenario fixture over the outside player.
#include "game_session.h"

#include <fstream>
#include <sstream>

#include "clock.h"

#ifndef E2E_OUTPUT_DIR
#error "E2E_OUTPUT_DIR must name the folder for pictures and logs"
#endif

namespace {

// The target of the scenario that runs now, for the readings of its text.
GameTarget* playing = nullptr;

const GlyphSet& playedGlyphs()
{
    static const GlyphSet none;
    return playing != nullptr ? playing->glyphs() : none;
}

}  // namespace

LineReading readHudLine(const Shot& shot, const Projection& view, double y)
{
    return readHudLine(playedGlyphs(), shot, view, y);
}

LineReading readBlockLine(const Shot& shot, const Projection& view, double y)
{
    return readBlockLine(playedGlyphs(), shot, view, y);
}

HeadsUp readHeadsUp(const Shot& shot, const Projection& view)
{
    return readHeadsUp(playedGlyphs(), shot, view);
}

::testing::AssertionResult blockLineIs(const Shot& shot, const Projection& view, double y,
                                       const std::string& text)
{
    LineReading line;
    if (blockLineShows(playedGlyphs(), shot, view, y, text, &line)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the line at y = " << y << " is not \"" << text << "\": it reads "
           << (line.ok ? "\"" + line.text + "\"" : "nothing (" + line.error + ")");
}

std::string scoreLineEnd()
{
    return playing != nullptr ? playing->scoreLineEnd() : "\n";
}

void expectFreshSkillMenu(const Shot& first, const Projection& v)
{
    HeadsUp hud = readHeadsUp(first, v);
    ASSERT_TRUE(hud.ok) << hud.error << "; read: " << describe(hud);
    EXPECT_GT(hud.fps, 0) << describe(hud);
    EXPECT_EQ(hud.snakes, 5) << describe(hud);
    EXPECT_EQ(hud.level, 1) << describe(hud);
    EXPECT_EQ(hud.best, 0) << describe(hud);
    // An apple placed on the head's cell at start-up is eaten at once, on the menu.
    EXPECT_LE(hud.apples, 1) << describe(hud);
    EXPECT_EQ(hud.points, 10 * hud.apples) << describe(hud);
    EXPECT_EQ(hud.applesLeft, 5 - hud.apples) << describe(hud);
    const char* menu[] = {
        "Choose your Skill:",      "1. Normal", "2. Hard", "3. Expert", "Current Skill: Easy",
        "Press SPACE to start...", ""};
    for (int row = 0; row < 7; ++row) {
        EXPECT_TRUE(blockLineIs(first, v, BLOCK_ROWS[row], menu[row]));
    }

    SceneView scene = readScene(first, v);
    ASSERT_TRUE(scene.hasHead) << "no white head on the playfield";
    EXPECT_EQ(scene.head, (FieldCell{0, 0})) << "head at " << describe(scene.head);
    ASSERT_TRUE(scene.hasApple) << "no apple";
    EXPECT_GE(scene.apple.x, -6.0f);
    EXPECT_LE(scene.apple.x, 3.5f);
    EXPECT_GE(scene.apple.y, -5.0f);
    EXPECT_LE(scene.apple.y, 4.5f);
    EXPECT_FALSE(scene.hasBonus) << "a bonus apple before any play, at " << describe(scene.bonus);
    // The first segment waits one step below the head; the other two lie under it.
    ASSERT_EQ(scene.body.size(), 1u);
    EXPECT_EQ(scene.body.front(), (FieldCell{0, -0.5f}));
}

void expectFramelessAtCorner(XDriver& x, XWindow window)
{
    WindowGeometry client, frame;
    ASSERT_TRUE(x.geometry(window, &client));
    ASSERT_TRUE(x.frameGeometry(window, &frame));
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(frame.x, 0) << "framed";
    EXPECT_EQ(frame.y, 0) << "framed";
    EXPECT_EQ(frame.width, 800) << "framed";
    EXPECT_EQ(frame.height, 600) << "framed";
}

void GameSession::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    outDir = std::string(E2E_OUTPUT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    removeFolder(outDir);
    makeFolders(outDir);
    workDir = makeTemporaryFolder();
    ASSERT_FALSE(workDir.empty()) << "no temporary working folder";
    target = scenarioTarget();
    playing = target.get();
    player = std::make_unique<OutsidePlayer>(*target, x, workDir, outDir);
    const std::string notReady = target->prepare();
    ASSERT_EQ(notReady, "");
}

void GameSession::TearDown()
{
    player->end();
    target->finish();
    reportProblems();
    x.close();
    windowManager.kill();
    server.stop();
    removeFolder(workDir);
    playing = nullptr;
}

void GameSession::reportProblems()
{
    for (const std::string& problem : player->problems()) ADD_FAILURE() << problem;
}

void GameSession::startDisplay(int width, int height)
{
    ASSERT_TRUE(server.startXvfb(width, height, 24)) << server.error();
    ASSERT_TRUE(x.open()) << "cannot reach the X server " << server.display() << " or no XTest";
}

void GameSession::startModeDisplay(const std::string& config)
{
    if (!server.startDummyXorg(config)) {
        if (server.unavailable()) GTEST_SKIP() << server.error();
        FAIL() << server.error();
    }
    ASSERT_TRUE(x.open()) << "cannot reach the X server " << server.display() << " or no XTest";
}

void GameSession::startGnome()
{
    if (!server.startGnome(1024, 768)) {
        if (server.unavailable()) GTEST_SKIP() << server.error();
        FAIL() << server.error();
    }
    ASSERT_TRUE(x.open()) << "cannot reach mutter's XWayland " << server.display()
                          << " or it has no XTest";
}

std::string GameSession::displayMode()
{
    int width = 0, height = 0;
    if (!outputMode(x.display(), &width, &height)) return "none";
    return std::to_string(width) + "x" + std::to_string(height);
}

bool GameSession::waitForDisplayMode(const std::string& mode, int timeoutMs)
{
    return waitFor([&] { return displayMode() == mode; }, timeoutMs);
}

void GameSession::startWindowManager()
{
    const std::string log = outDir + "/openbox.log";
    ASSERT_TRUE(
        windowManager.start(std::vector<std::string>{"openbox", "--sm-disable"}, workDir, log))
        << "cannot start openbox";
    ASSERT_TRUE(x.waitForWindowManager(20000)) << "openbox did not start (see " << log << ")";
}

void GameSession::seedScoreFile(const std::string& content)
{
    ASSERT_TRUE(player->seedScoreFile(content)) << player->error();
}

void GameSession::launch(const std::string& label)
{
    ASSERT_TRUE(player->start(label)) << player->error();
}

void GameSession::launchWith(const std::vector<std::string>& arguments, const std::string& label)
{
    ASSERT_TRUE(player->start(label, arguments)) << player->error();
}

int GameSession::runToEnd(const std::vector<std::string>& arguments, const std::string& label,
                          std::string* output, int timeoutMs)
{
    int code = -1;
    EXPECT_TRUE(player->start(label, arguments)) << player->error();
    EXPECT_TRUE(player->waitForExit(timeoutMs, &code)) << player->error();
    *output = player->output(label);
    return code;
}

void GameSession::writeScriptedJournal(const std::string& game, const std::string& file,
                                       std::string* summary)
{
    ChildProcess writer;
    const std::string log = outDir + "/journal_writer-" + game + ".log";
    ASSERT_TRUE(writer.start({JOURNAL_WRITER, game, file}, workDir, log));
    int code = -1;
    ASSERT_TRUE(writer.waitExit(60000, &code)) << "journal_writer did not end";
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_EQ(code, 0) << text.str();
    if (summary != nullptr) *summary = text.str();
}

void GameSession::answerStartQuestion(bool fullScreen)
{
    ASSERT_TRUE(player->answerStartQuestion(fullScreen)) << player->error();
}

void GameSession::acknowledgeBox(const std::string& title)
{
    ASSERT_TRUE(player->acknowledgeBox(title)) << player->error();
}

XWindow GameSession::waitForGameWindow(int timeoutMs, XWindow other)
{
    gameWindow = player->waitForGameWindow(timeoutMs, other);
    EXPECT_NE(gameWindow, 0u) << player->error();
    return gameWindow;
}

void GameSession::launchWindowed(Shot* menu, const std::string& label)
{
    ASSERT_NO_FATAL_FAILURE(launch(label));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu", menu))
        << "the skill menu did not show";
}

void GameSession::launchFullScreen(Shot* menu, const std::string& label)
{
    ASSERT_NO_FATAL_FAILURE(launch(label));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu", menu))
        << "the skill menu did not show";
}

int GameSession::holdKeyUntilExit(XKey key, int timeoutMs)
{
    int code = -1;
    EXPECT_TRUE(player->holdKeyUntilExit(key, timeoutMs, &code)) << player->error();
    reportProblems();
    return code;
}

int GameSession::waitForExit(int timeoutMs)
{
    int code = -1;
    EXPECT_TRUE(player->waitForExit(timeoutMs, &code)) << player->error();
    reportProblems();
    return code;
}
