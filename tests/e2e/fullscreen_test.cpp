// SPDX-License-Identifier: MIT
// fullscreen_test.cpp: full screen on a display whose mode really changes (a private dummy Xorg
// at 1024 x 768 that offers 800 x 600, with openbox): Yes switches the display to 800 x 600
// under a frameless window that shows the whole picture, and every way out of the game gives
// the desktop's mode back; a display without 800 x 600 makes the game run windowed.
#include "game_session.h"

#include <X11/keysym.h>

#include <csignal>
#include <initializer_list>

namespace {

using FullScreen = GameSession;

const char* const SWITCHING_DISPLAY = "dummy-1024x768-800x600.conf";

// The border's four corners are drawn at their projected pixels: white within a pixel or two.
void expectBorderCorners(const Shot& shot, const Projection& view)
{
    const double corners[4][2] = {{-7, 6}, {5, 6}, {-7, -6}, {5, -6}};
    for (const auto& corner : corners) {
        double px, py;
        view.toScreen(corner[0], corner[1], 0, &px, &py);
        bool white = false;
        for (int y = static_cast<int>(py) - 2; y <= static_cast<int>(py) + 2; ++y) {
            for (int x = static_cast<int>(px) - 2; x <= static_cast<int>(px) + 2; ++x) {
                if (x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
                    isColour(shot.at(x, y), Colour::White)) {
                    white = true;
                }
            }
        }
        EXPECT_TRUE(white) << "no border corner at (" << corner[0] << ", " << corner[1]
                           << "), pixel (" << px << ", " << py << ")";
    }
}

// The full-screen game as the player sees it: the display at 800 x 600, the window over all of
// it at (0, 0) without a frame, and the whole picture with the skill menu drawn.
void expectFullScreenGame(XDriver& x, XWindow window, const std::string& mode)
{
    EXPECT_EQ(mode, "800x600");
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

enum class WayOut { Close, F1, Two, Term, Interrupt, HangUp };

struct WayOutCase {
    WayOut way;
    const char* name;
};

// Plays each case on the switching display with openbox: Yes, the display at 800 x 600 under
// the game (the first case also checks the window and the picture), then that way out, and the
// display back at 1024 x 768.
class FullScreenWaysOut : public GameSession {
protected:
    void playAndLeave(std::initializer_list<WayOutCase> cases);
};

void FullScreenWaysOut::playAndLeave(std::initializer_list<WayOutCase> cases)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_EQ(displayMode(), "1024x768");

    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(launch(c.name));
        ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
        ASSERT_NE(waitForGameWindow(), 0u);
        Shot menu;
        ASSERT_TRUE(
            waitForScreen(GameScreen::SkillMenu, 15000, std::string(c.name) + "-menu", &menu));
        EXPECT_TRUE(waitForDisplayMode("800x600")) << "the display runs " << displayMode();
        if (first) {
            expectFullScreenGame(x, gameWindow, displayMode());
            EXPECT_EQ(menu.width, 800);
            EXPECT_EQ(menu.height, 600);
            expectBorderCorners(menu, view());
            EXPECT_EQ(x.findWindow("Error"), 0u);
            first = false;
        }

        int code = -1;
        switch (c.way) {
        case WayOut::Close:
            x.closeAsWindowManager(gameWindow);
            code = waitForExit();
            break;
        case WayOut::F1:
            ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "f1-running"));
            ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "f1-pause"));
            code = holdKeyUntilExit(XK_F1);
            break;
        case WayOut::Two:
            // Started, the snake climbs into the top border by itself.
            ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "two-running"));
            ASSERT_TRUE(waitForScreen(GameScreen::Death, 20000, "two-death"));
            code = holdKeyUntilExit(XK_2);
            break;
        case WayOut::Term:
        case WayOut::Interrupt:
        case WayOut::HangUp: {
            int signal = c.way == WayOut::Term        ? SIGTERM
                         : c.way == WayOut::Interrupt ? SIGINT
                                                      : SIGHUP;
            ASSERT_EQ(::kill(game().pid(), signal), 0);
            code = waitForExit();
            break;
        }
        }
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(waitForDisplayMode("1024x768"))
            << "after the game the display runs " << displayMode();
    }
}

TEST_F(FullScreenWaysOut, YesRunsTheDisplayAt800x600AndTheGamesExitsGiveTheDesktopModeBack)
{
    playAndLeave({{WayOut::Close, "close"}, {WayOut::F1, "f1"}, {WayOut::Two, "two"}});
}

TEST_F(FullScreenWaysOut, TerminationSignalsInFullScreenGiveTheDesktopModeBack)
{
    playAndLeave(
        {{WayOut::Term, "sigterm"}, {WayOut::Interrupt, "sigint"}, {WayOut::HangUp, "sighup"}});
}

TEST_F(FullScreen, TheSwitchMessageGoesWindowedWithTheDesktopModeAndBackToFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "full-screen"));
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();

    for (bool fullScreenNext : {false, true}) {
        XWindow before = gameWindow;
        x.sendSwitchScreenMode(before);
        ASSERT_NE(waitForGameWindow(15000, before), 0u) << "no new window after the switch";
        Shot menu;
        ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000,
                                  fullScreenNext ? "full-screen-again" : "windowed", &menu));
        if (fullScreenNext) {
            ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
            expectFullScreenGame(x, gameWindow, displayMode());
            expectBorderCorners(menu, view());
        } else {
            ASSERT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
            WindowGeometry client, frame;
            ASSERT_TRUE(x.geometry(gameWindow, &client));
            ASSERT_TRUE(x.frameGeometry(gameWindow, &frame));
            EXPECT_EQ(client.width, 800);
            EXPECT_EQ(client.height, 600);
            EXPECT_GT(frame.height, client.height) << "the windowed game has a frame";
        }
    }
    x.closeAsWindowManager(gameWindow);
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
}

TEST_F(FullScreen, LosingTheFocusMinimisesTheGameWithTheDesktopModeUntilItIsRestored)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "full-screen"));
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // The player clicks into the game, which so has the keyboard focus (a window manager may
    // only offer it); the snake takes a step or two while the game learns of it.
    x.focus(gameWindow);
    ASSERT_TRUE(waitFor([&] { return x.inputFocus() == gameWindow; }, 5000))
        << "the game has no focus";
    SceneView before;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            before = readScene(s, v);
            return before.screen == GameScreen::Running && before.hasHead;
        },
        5000, "focused"));
    const float focusedAt = before.head.y;
    // Another window comes to the front: the game goes out of the way and the desktop is back.
    // The last shot of the game tells where the snake was.
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            before = readScene(s, v);
            return before.screen == GameScreen::Running && before.hasHead &&
                   before.head.y >= focusedAt + 1.0f;
        },
        5000, "climbing"));
    XWindow other = x.openOtherWindow("another program");
    ASSERT_TRUE(waitFor(
        [&] {
            Shot s = shoot();
            if (s.empty()) return true;
            SceneView scene = readScene(s, v);
            if (scene.hasHead) before = scene;
            return false;
        },
        10000))
        << "the game window is still shown";
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();

    // Minimised, the game stands still: restored a while later, the snake has not climbed into
    // the border (at 4 steps a second it would have).
    sleepMs(4000);
    x.closeWindow(other);
    x.restore(gameWindow);
    ASSERT_TRUE(waitForDisplayMode("800x600")) << "restored, the display runs " << displayMode();
    x.focus(gameWindow);
    SceneView after;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            after = readScene(s, v);
            return after.hasHead;
        },
        5000, "restored"));
    EXPECT_EQ(after.screen, GameScreen::Running);
    EXPECT_LE(after.head.y, before.head.y + 2.0f) << "the snake moved while minimised";
    float restoredAt = after.head.y;
    EXPECT_TRUE(waitForShot(
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.y >= restoredAt + 1.0f;
        },
        5000, "goes-on"))
        << "the snake does not move after restoring";
    WindowGeometry client;
    ASSERT_TRUE(x.geometry(gameWindow, &client));
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);

    x.closeAsWindowManager(gameWindow);
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
}

TEST_F(FullScreen, ADisplayWithout800x600MakesTheGameRunWindowed)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay("dummy-1024x768.conf"));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NO_FATAL_FAILURE(acknowledgeBox("Error"));
    ASSERT_NE(waitForGameWindow(), 0u);
    // The picture is drawn for 800 x 600 on the smaller client area, cut at the top.
    EXPECT_TRUE(waitForShot([](const Shot& s) { return litPixels(s) > 0; }, 15000, "windowed"));
    WindowGeometry client;
    ASSERT_TRUE(x.geometry(gameWindow, &client));
    EXPECT_LT(client.width, 800);
    EXPECT_LT(client.height, 600);
    EXPECT_EQ(displayMode(), "1024x768");
    x.closeAsWindowManager(gameWindow);
    EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
