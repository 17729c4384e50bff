// SPDX-License-Identifier: MIT
// window_test.cpp: what happens to the game through its window: closed by a window manager,
// minimised and restored, and re-created by the screen-mode switch message of another program.
#include "game_session.h"

#include <X11/keysym.h>

namespace {

using GameWindow = GameSession;

TEST_F(GameWindow, ClosingEndsTheGameWithCodeZeroAndLeavesTheScoreFileAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("77\n"));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));
    EXPECT_EQ(closeGame(), 0);
    std::string after;
    ASSERT_TRUE(readFile(scorePath(), &after));
    EXPECT_EQ(after, "77\n");
}

TEST_F(GameWindow, MinimisedTheGameStandsStillWithoutProcessorTimeAndGoesOnWhenRestored)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));
    // A step up, then minimise. The last shot before the window goes tells where the snake was.
    SceneView before;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            before = readScene(s, v);
            return before.screen == GameScreen::Running && before.hasHead && before.head.y >= 0.5f;
        },
        5000, "climbing"));
    minimiseGame();
    ASSERT_TRUE(waitUntilHidden(v, &before, 5000)) << "the window was not minimised";
    // The frame loop waits for messages while minimised; restored, the game goes on.
    ASSERT_NO_FATAL_FAILURE(expectIdleWhileHidden());
    ASSERT_NO_FATAL_FAILURE(expectRestoredWhereItStood(v, before));

    EXPECT_EQ(closeGame(), 0);
}

TEST_F(GameWindow, TheScreenModeSwitchMessageRecreatesTheWindowOnTheSkillMenu)
{
    // On an 800 x 600 display the game can run full-screen and windowed.
    ASSERT_NO_FATAL_FAILURE(startDisplay(800, 600));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "full-screen-menu"));
    ASSERT_TRUE(fullScreenWindow()) << "not the full-screen window";

    for (bool fullScreenNext : {false, true}) {
        // Leave the menu, so that the switch visibly brings it back.
        ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));
        XWindow before = gameWindow;
        switchScreenMode();
        ASSERT_NE(waitForGameWindow(15000, before), 0u) << "no new window after the switch";
        EXPECT_FALSE(windowExists(before)) << "the old window is still there";
        Shot menu;
        ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000,
                                  fullScreenNext ? "full-screen-again" : "windowed", &menu))
            << "the new window does not show the skill menu";
        SceneView scene = readScene(asDrawnFor800x600(menu, view().height), Projection{});
        EXPECT_TRUE(scene.hasHead && scene.head == (FieldCell{0, 0}))
            << (fullScreenNext ? "full screen" : "windowed") << ": the snake is not at the centre: "
            << (scene.hasHead ? describe(scene.head) : "no head");
        // The window at the top-left corner, its client area 800 x 600 (as far as the
        // system leaves a framed window of that size on this screen).
        expectAtCornerOf800x600Display(fullScreenNext);
        EXPECT_EQ(fullScreenWindow(), fullScreenNext)
            << (fullScreenNext ? "windowed, not full screen" : "full screen, not windowed");
        EXPECT_FALSE(errorBoxShown());
    }

    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
