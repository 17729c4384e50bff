// SPDX-License-Identifier: MIT
// keypad_test.cpp: the keypad's 8, 2, 4 and 6 steer the snake as arrow keys while NumLock is
// off, and are digits that the game does not read while it is on.
#include "game_session.h"

#include <X11/keysym.h>

namespace {

using Keypad = GameSession;

TEST_F(Keypad, WithNumLockOffTheKeypadSteersAndWithNumLockOnItDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // NumLock on: the keypad's 4 held while the snake climbs two cells, and it keeps climbing.
    tapKey(XK_Num_Lock);
    SceneView start;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            start = readScene(s, v);
            return start.screen == GameScreen::Running && start.hasHead;
        },
        5000, "numlock-on"));
    bool turned = false;
    ASSERT_TRUE(holdKeyUntil(
        XK_KP_4,
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            if (!scene.hasHead) return false;
            turned = turned || scene.head.x != start.head.x;
            return turned || scene.head.y >= start.head.y + 1.0f;
        },
        5000, "digit-held"));
    EXPECT_FALSE(turned) << "the keypad's 4 steered with NumLock on";

    // NumLock off: the same key is the left arrow.
    tapKey(XK_Num_Lock);
    EXPECT_TRUE(holdKeyUntil(
        XK_KP_4,
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.x < start.head.x;
        },
        5000, "left-held"))
        << "the keypad's 4 did not steer left with NumLock off";

    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
