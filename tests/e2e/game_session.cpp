// SPDX-License-Identifier: MIT
// game_session.cpp: the scenario fixture over the outside player.
#include "game_session.h"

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
