// SPDX-License-Identifier: MIT
// steering_test.cpp: the arrow keys by the axis rule (an arrow steers only while neither key of
// the other axis is held, never straight back), losing a snake at the left border, and two
// quick turns between two steps running the snake back onto its own body.
#include "game_session.h"

#include <X11/keysym.h>

namespace {

using Steering = GameSession;

TEST_F(Steering, AnArrowActsOnlyWithoutAKeyOfTheOtherAxisAndNeverStraightBack)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // Up held (the heading's own axis), Left pressed too: Left does not act, the snake climbs
    // three cells more on x = 0.
    pressKey(XK_Up);
    pressKey(XK_Left);
    SceneView start;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            start = readScene(s, v);
            return start.hasHead;
        },
        3000, "up-and-left"));
    EXPECT_TRUE(waitForShot(
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            EXPECT_TRUE(!scene.hasHead || scene.head.x == 0)
                << "Left acted while Up was held: head at " << describe(scene.head);
            return scene.hasHead && scene.head.y >= start.head.y + 1.5f;
        },
        3000, "still-up"));

    // Up let go, Left still held: the snake turns left.
    releaseKey(XK_Up);
    SceneView turned;
    EXPECT_TRUE(waitForShot(
        [&](const Shot& s) {
            turned = readScene(s, v);
            return turned.hasHead && turned.head.x < 0;
        },
        3000, "turned-left"))
        << "Left alone did not turn the snake";
    releaseKey(XK_Left);

    // Right alone is straight back: it does not act; the snake runs on to the left border.
    Shot lost;
    pressKey(XK_Right);
    bool dead = waitForScreen(GameScreen::Death, 6000, "lost-left", &lost);
    releaseKey(XK_Right);
    ASSERT_TRUE(dead) << "the snake was not lost at the left border";
    SceneView end = readScene(lost, v);
    ASSERT_TRUE(end.hasHead);
    EXPECT_EQ(end.head.x, FIELD_LEFT) << "lost at " << describe(end.head);
    EXPECT_EQ(end.head.y, turned.head.y) << "lost at " << describe(end.head);

    EXPECT_EQ(closeGame(), 0);
}

TEST_F(Steering, TwoQuickTurnsBetweenTwoStepsRunTheSnakeOntoItsBody)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // Right then Down between two steps turns the climbing snake back onto its first segment.
    // A loaded machine may let a step fall between the two turns: the snake then only turns,
    // and the next try reverses the heading it took. Each try starts just after a step seen,
    // with the quarter second to the next one ahead.
    Shot lost;
    bool dead = false;
    for (int attempt = 0; attempt < 4 && !dead; ++attempt) {
        SceneView before, after;
        ASSERT_TRUE(waitForShot(
            [&](const Shot& s) {
                before = readScene(s, v);
                return before.hasHead;
            },
            3000, "before-" + std::to_string(attempt)));
        ASSERT_TRUE(waitForShot(
            [&](const Shot& s) {
                after = readScene(s, v);
                return after.hasHead && after.head != before.head;
            },
            3000, "stepped-" + std::to_string(attempt)));
        float dx = after.head.x - before.head.x, dy = after.head.y - before.head.y;
        // A turn to one side, then the key straight back against the first turn's heading.
        XKey first, second;
        if (dx == 0) {
            first = XK_Right;
            second = dy > 0 ? XK_Down : XK_Up;
        } else {
            first = XK_Up;
            second = dx > 0 ? XK_Left : XK_Right;
        }
        tapKey(first, 70);
        tapKey(second, 70);
        dead = waitForScreen(GameScreen::Death, 1500, "lost-" + std::to_string(attempt), &lost);
    }
    ASSERT_TRUE(dead) << "four tries of two quick turns did not lose the snake";
    // Lost inside the border: on the body.
    SceneView end = readScene(lost, v);
    ASSERT_TRUE(end.hasHead);
    EXPECT_TRUE(fieldContains(end.head)) << "lost at " << describe(end.head);

    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
