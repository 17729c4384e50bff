// SPDX-License-Identifier: MIT
// game_session.cpp: the scenario fixture over the outside player.
#include "game_session.h"

#include <fstream>
#include <sstream>

#include "clock.h"

#include <signal.h>
#include <unistd.h>

#ifndef E2E_OUTPUT_DIR
#error "E2E_OUTPUT_DIR must name the folder for pictures and logs"
#endif

::testing::AssertionResult GameSession::blockLineIs(const Shot& shot, const Projection& view,
                                                    double y, const std::string& text)
{
    LineReading line;
    // The reading handed to blockLineShows is used only to word a failure: line.ok chooses between
    // quoting the text actually read and giving the reader's error.
    if (player->blockLineShows(shot, view, y, text, &line)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the line at y = " << y << " is not \"" << text << "\": it reads "
           << (line.ok ? "\"" + line.text + "\"" : "nothing (" + line.error + ")");
}

void GameSession::expectFreshSkillMenu(const Shot& first, const Projection& v)
{
    // ASSERT_TRUE returns from this method when the heads-up display cannot be read, because every
    // field check after it would then compare meaningless values.
    HeadsUp hud = readHeadsUp(first, v);
    ASSERT_TRUE(hud.ok) << hud.error << "; read: " << describe(hud);
    EXPECT_GT(hud.fps, 0) << describe(hud);
    EXPECT_EQ(hud.snakes, 5) << describe(hud);
    EXPECT_EQ(hud.level, 1) << describe(hud);
    EXPECT_EQ(hud.best, 0) << describe(hud);
    // An apple placed on the head's cell at start-up is eaten at once, on the menu.
    EXPECT_LE(hud.apples, 1) << describe(hud);
    // Points follow apples at ten each. If the start-up apple was eaten, the expected values are
    // 10 points and 4 apples left (5 - 1); if not, they are 0 and 5.
    EXPECT_EQ(hud.points, 10 * hud.apples) << describe(hud);
    EXPECT_EQ(hud.applesLeft, 5 - hud.apples) << describe(hud);
    // The entries pair with BLOCK_ROWS by index; the last one, "", expects that row to read as an
    // empty line.
    const char* menu[BLOCK_LINES] = {
        "Choose your Skill:",      "1. Normal", "2. Hard", "3. Expert", "Current Skill: Easy",
        "Press SPACE to start...", ""};
    for (int row = 0; row < BLOCK_LINES; ++row) {
        EXPECT_TRUE(blockLineIs(first, v, BLOCK_ROWS[row], menu[row]));
    }

    SceneView scene = readScene(first, v);
    ASSERT_TRUE(scene.hasHead) << "no white head on the playfield";
    // The head is compared exactly as a FieldCell, so the scene reader must report the field's
    // centre as (0, 0).
    EXPECT_EQ(scene.head, (FieldCell{0, 0})) << "head at " << describe(scene.head);
    ASSERT_TRUE(scene.hasApple) << "no apple";
    // The apple's bounds are inclusive on all four sides: APPLE_LEFT..APPLE_RIGHT across and
    // APPLE_BOTTOM..APPLE_TOP up.
    EXPECT_GE(scene.apple.x, APPLE_LEFT);
    EXPECT_LE(scene.apple.x, APPLE_RIGHT);
    EXPECT_GE(scene.apple.y, APPLE_BOTTOM);
    EXPECT_LE(scene.apple.y, APPLE_TOP);
    EXPECT_FALSE(scene.hasBonus) << "a bonus apple before any play, at " << describe(scene.bonus);
    // The first segment waits one step below the head; the other two lie under it.
    ASSERT_EQ(scene.body.size(), 1u);
    // The y of -0.5 is compared exactly as a float, so the reader must report that fractional
    // cell, not a rounded one.
    EXPECT_EQ(scene.body.front(), (FieldCell{0, -0.5f}));
}

void GameSession::expectFramelessAtCorner()
{
    // The game window's own area, not the client area, is checked here. Only when both it and the
    // outermost window sit at (0, 0) at 800 x 600 is no frame around it, and "framed" marks where
    // the outer one differs.
    WindowGeometry client = windowGeometry(), frame = frameGeometry();
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(frame.x, 0) << "framed";
    EXPECT_EQ(frame.y, 0) << "framed";
    EXPECT_EQ(frame.width, 800) << "framed";
    EXPECT_EQ(frame.height, 600) << "framed";
}

void GameSession::expectAtCornerOf800x600Display(bool fullScreen)
{
    WindowGeometry where = windowGeometry(), client = clientGeometry();
    EXPECT_EQ(client.width, 800);
    // The width is always 800. The height is 600 unless the game is windowed on a target that
    // keeps frames on screen; then the caption and frame take part of it, leaving strictly between
    // 550 and 600.
    if (fullScreen || !target->keepsFrameOnScreen()) {
        EXPECT_EQ(client.height, 600);
    } else {
        EXPECT_GT(client.height, 550);
        EXPECT_LT(client.height, 600);
    }
    EXPECT_EQ(where.x, 0);
    EXPECT_EQ(where.y, 0);
}

WindowGeometry GameSession::windowGeometry()
{
    WindowGeometry where;
    // Each geometry reader records a non-fatal failure when the place cannot be read, but still
    // returns `where` as it stands, so the caller goes on and its own checks fail too.
    EXPECT_TRUE(player->windowGeometry(&where)) << "the game window's place cannot be read";
    return where;
}

WindowGeometry GameSession::clientGeometry()
{
    WindowGeometry where;
    EXPECT_TRUE(player->clientGeometry(&where)) << "the client area's place cannot be read";
    return where;
}

WindowGeometry GameSession::frameGeometry()
{
    WindowGeometry where;
    EXPECT_TRUE(player->frameGeometry(&where)) << "the window's frame cannot be read";
    return where;
}

bool GameSession::clientAreaShown()
{
    WindowGeometry where;
    // Unlike the readers above, no failure is recorded here: false means unreadable or not
    // viewable, which suits polling inside waitFor.
    return player->clientGeometry(&where) && where.viewable;
}

bool GameSession::windowExists(XWindow window)
{
    return player->windowExists(window);
}

bool GameSession::errorBoxShown()
{
    return player->windowShown("Error");
}

bool GameSession::windowIcon(int size, std::vector<uint32_t>* argb)
{
    return player->windowIcon(size, argb);
}

XWindow GameSession::openOtherWindow(const std::string& title, int left, int top)
{
    return player->openOtherWindow(title, left, top);
}

WindowGeometry GameSession::otherWindowGeometry(XWindow window)
{
    WindowGeometry where;
    EXPECT_TRUE(player->otherWindowGeometry(window, &where)) << "the other window has gone";
    return where;
}

void GameSession::focusOther(XWindow window)
{
    player->focusOther(window);
}

void GameSession::closeOtherWindow(XWindow window)
{
    player->closeOtherWindow(window);
}

bool GameSession::setDisplayMode(int width, int height)
{
    return setOutputMode(x.display(), width, height);
}

bool GameSession::setDisplaySize(int width, int height)
{
    return setScreenSize(x.display(), width, height);
}

bool GameSession::focusGame(int timeoutMs)
{
    return player->takeFocus(timeoutMs);
}

bool GameSession::waitForDrawnFrame(int timeoutMs, const std::string& note, Shot* deciding)
{
    return waitForShot(
        [&](const Shot& s) {
            // Each picture is first rescaled as drawn for 800 x 600 using the client area's
            // current height, then judged with a default Projection. This lets a smaller client
            // area still count as a drawn frame.
            return showsDrawnFrame(asDrawnFor800x600(s, view().height), Projection{});
        },
        timeoutMs, note, deciding);
}

bool GameSession::waitUntilHidden(const Projection& v, SceneView* last, int timeoutMs)
{
    return waitFor(
        [&] {
            Shot s = shoot();
            // The poll ends true only on an empty picture. Every picture that shows the head
            // overwrites *last, and *last stays untouched when none did.
            if (s.empty()) return true;
            SceneView scene = readScene(s, v);
            if (scene.hasHead) *last = scene;
            return false;
        },
        timeoutMs);
}

void GameSession::expectIdleWhileHidden(double seconds)
{
    // This converts the 5% processor budget into clock ticks. For example, 2.5 s measured at 100
    // ticks per second allows 0.05 * 2.5 * 100 = 12.5, truncated to 12, plus 2 ticks of slack,
    // giving 14.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Waiting for the game to go idle first keeps the ticks spent before the minimise reached the
    // game out of the measurement.
    ASSERT_TRUE(player->waitUntilIdle(5000)) << player->error();
    const long start = game().cpuTicks();
    const double startedAt = nowSeconds();
    sleepMs(static_cast<int>(seconds * 1000));  // the span measured, not a wait for the game
    const long used = game().cpuTicks() - start;
    // The measured wall time, not the requested seconds, sets the budget, because the sleep may
    // run longer than asked.
    const double measured = nowSeconds() - startedAt;
    EXPECT_LE(used, static_cast<long>(0.05 * measured * ticksPerSecond) + 2)
        << used << " clock ticks of processor time while hidden for " << measured << " s";
}

void GameSession::expectRestoredWhereItStood(const Projection& v, const SceneView& before)
{
    restoreGame();
    // The steps run in order: restore, wait until the client area is viewable, take focus, and
    // only then read the scene.
    ASSERT_TRUE(waitFor([&] { return clientAreaShown(); }, 5000)) << "the window did not come back";
    focusGame();
    SceneView after;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            after = readScene(s, v);
            return after.hasHead;
        },
        5000, "restored"));
    EXPECT_EQ(after.screen, GameScreen::Running);
    EXPECT_EQ(after.head.x, before.head.x);
    // The snake climbs, so its y only grows. Up to 2 cells of lag is allowed between the minimise
    // and the restore reaching the game.
    EXPECT_GE(after.head.y, before.head.y);
    EXPECT_LE(after.head.y, before.head.y + 2.0f) << "the snake moved while minimised";
    const float restoredAt = after.head.y;
    // Movement counts as resumed once the head is at least one cell above where it was first seen
    // after the restore.
    EXPECT_TRUE(waitForShot(
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.y >= restoredAt + 1.0f;
        },
        5000, "goes-on"))
        << "the snake does not move after restoring";
}

int GameSession::closeGame(int timeoutMs)
{
    player->close();
    return waitForExit(timeoutMs);
}

void GameSession::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each scenario writes to E2E_OUTPUT_DIR/Suite.Name, which is emptied and recreated first so
    // an earlier run's pictures and logs do not mix in. The outDir is kept after the test, while
    // workDir is removed in TearDown.
    outDir = std::string(E2E_OUTPUT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    removeFolder(outDir);
    makeFolders(outDir);
    workDir = makeTemporaryFolder();
    ASSERT_FALSE(workDir.empty()) << "no temporary working folder";
    target = scenarioTarget();
    player = std::make_unique<OutsidePlayer>(*target, x, workDir, outDir);
    // prepare returns an empty string when the target is ready and a reason otherwise; ASSERT_EQ
    // shows that reason.
    const std::string notReady = target->prepare();
    ASSERT_EQ(notReady, "");
}

void GameSession::TearDown()
{
    // The player ends before the target finishes, and problems are reported while the player still
    // exists. The X connection closes before the window manager and the server it talks to are
    // stopped.
    player->end();
    target->finish();
    reportProblems();
    x.close();
    windowManager.kill();
    server.stop();
    removeFolder(workDir);
}

void GameSession::reportProblems()
{
    // Each problem becomes its own non-fatal failure.
    for (const std::string& problem : player->problems()) ADD_FAILURE() << problem;
}

void GameSession::startDisplay(int width, int height)
{
    // The Xvfb server runs at 24-bit depth.
    ASSERT_TRUE(server.startXvfb(width, height, 24)) << server.error();
    ASSERT_TRUE(x.open()) << "cannot reach the X server " << server.display() << " or no XTest";
}

void GameSession::startModeDisplay(const std::string& config)
{
    // The test is skipped only when the server reports that it is unavailable; any other start
    // failure fails the test. GTEST_SKIP returns from this method alone, so callers check
    // IsSkipped() afterwards.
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
    // When outputMode fails, the result is "none" rather than a size, so waitForDisplayMode never
    // matches a "WxH" mode.
    if (!outputMode(x.display(), &width, &height)) return "none";
    return std::to_string(width) + "x" + std::to_string(height);
}

bool GameSession::waitForDisplayMode(const std::string& mode, int timeoutMs)
{
    return waitFor([&] { return displayMode() == mode; }, timeoutMs);
}

std::vector<Monitor> GameSession::displayMonitors()
{
    return monitors(x.display());
}

void GameSession::xrandr(const std::vector<std::string>& arguments)
{
    // The command is "xrandr" followed by the arguments. It must end within 10 s with code 0, and
    // its output goes to xrandr.log in outDir.
    std::vector<std::string> command{"xrandr"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess run;
    const std::string log = outDir + "/xrandr.log";
    ASSERT_TRUE(run.start(command, workDir, log)) << "cannot run xrandr";
    int code = -1;
    ASSERT_TRUE(run.waitExit(10000, &code)) << "xrandr did not end";
    ASSERT_EQ(code, 0) << "xrandr failed (see " << log << ")";
}

void GameSession::stopDisplay()
{
    // SIGSTOP freezes the server process. continueDisplay sends SIGCONT without checking the
    // result.
    ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
}

void GameSession::continueDisplay()
{
    kill(server.pid(), SIGCONT);
}

void GameSession::startWindowManager()
{
    const std::string log = outDir + "/openbox.log";
    // openbox runs with --sm-disable, without session management, and has 20 s to start managing
    // windows.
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
    // EXPECT is used instead of ASSERT so that the output and code are still returned. The code
    // stays -1 when no exit is seen.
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
    // The writer's log is read back whole. It is the failure message on a non-zero code and
    // becomes *summary otherwise.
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
    // The found window is kept in gameWindow; 0 means none appeared within the timeout.
    EXPECT_NE(gameWindow, 0u) << player->error();
    return gameWindow;
}

void GameSession::launchAnswering(bool fullScreen, Shot* menu, const std::string& label)
{
    // Each helper's ASSERTs return only from that helper, so ASSERT_NO_FATAL_FAILURE stops this
    // sequence at the first step that fails.
    ASSERT_NO_FATAL_FAILURE(launch(label));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(fullScreen));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu", menu))
        << "the skill menu did not show";
}

int GameSession::holdKeyUntilExit(XKey key, int timeoutMs)
{
    // The code stays -1 when the player reports no exit. Target-side problems are reported right
    // after, so they attach to this step.
    int code = -1;
    EXPECT_TRUE(player->holdKeyUntilExit(key, timeoutMs, &code)) << player->error();
    reportProblems();
    return code;
}

int GameSession::waitForExit(int timeoutMs)
{
    // The code stays -1 when the game does not end within timeoutMs, and the target's problems are
    // reported right after.
    int code = -1;
    EXPECT_TRUE(player->waitForExit(timeoutMs, &code)) << player->error();
    reportProblems();
    return code;
}
