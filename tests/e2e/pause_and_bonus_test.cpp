// SPDX-License-Identifier: MIT
// pause_and_bonus_test.cpp: the pause screen holding the snake where it is until SPACE, and the
// bonus apple's clock: it shows after 10 seconds of running play, for 3 seconds of running play.
#include "game_session.h"

#include <X11/keysym.h>

#include <cmath>

namespace {

using Pause = GameSession;

TEST_F(Pause, EscapeHoldsTheSnakeWhereItIsAndSpaceLetsItClimbOn)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.y >= 0.5f;
        },
        5000, "climbing"));

    Shot pausedShot;
    ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "paused", &pausedShot));
    SceneView paused = readScene(pausedShot, v);
    ASSERT_TRUE(paused.hasHead);
    // At Easy the snake would climb six cells in a second and a half: it stands still.
    long long until = nowMs() + 1500;
    int shots = 0;
    while (nowMs() < until) {
        SceneView scene = readScene(shoot(), v);
        EXPECT_EQ(scene.screen, GameScreen::Pause);
        EXPECT_TRUE(scene.hasHead && scene.head == paused.head)
            << "the paused snake moved to " << (scene.hasHead ? describe(scene.head) : "nowhere");
        ++shots;
        sleepMs(50);
    }
    EXPECT_GE(shots, 3);

    // SPACE: running again, the snake climbs on from where it stood.
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "resumed"));
    EXPECT_TRUE(waitForShot(
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.screen == GameScreen::Running && scene.hasHead &&
                   scene.head.x == paused.head.x && scene.head.y >= paused.head.y + 0.5f;
        },
        3000, "climbs-on"))
        << "the snake did not climb on after SPACE";

    EXPECT_EQ(closeGame(), 0);
}

using BonusApple = GameSession;

TEST_F(BonusApple, ShowsAfterTenSecondsOfRunningPlayForThreeSeconds)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // At Easy the snake climbs to the top border in three seconds; SPACE brings the next one,
    // and after the last one '1' a new game (the bonus clock carries over into it). The bonus
    // clock runs only while the game runs, so the running time is summed from the shots: the
    // time between two shots both showing the running game. Should the bonus apple lie ahead
    // of the head, one step aside keeps the snake off it; should it show right in front of the
    // head and be eaten, both clocks start again from 0, and so does the count. A bonus apple
    // eaten before any shot saw it tells by the points: they rise while no apple was eaten.
    double running = 0, shownAt = -1, goneAt = -1;
    long long last = 0;
    bool lastRunning = false;
    SceneView previous;
    HeadsUp heads;  // the heads-up display as last read
    int losses = 0;
    long long giveUpAt = nowMs() + 90000;
    while (goneAt < 0 && nowMs() < giveUpAt) {
        Shot shot = shoot();
        long long now = nowMs();
        if (shot.empty()) continue;
        SceneView scene = readScene(shot, v);
        bool isRunning = scene.screen == GameScreen::Running;
        if (isRunning && lastRunning) running += (now - last) / 1000.0;
        last = now;
        if (isRunning && scene.hasBonus && shownAt < 0) {
            shownAt = running;
            save(shot, "bonus-shown");
        }
        // The points line alone is read at every shot; the whole display when it changed.
        LineReading points = readHudLine(shot, v, HEADS_UP_ROWS[1]);
        if (isRunning && points.ok && (!heads.ok || points.text != heads.lines[1])) {
            HeadsUp now = readHeadsUp(shot, v);
            if (now.ok && heads.ok && now.points > heads.points && now.apples == heads.apples &&
                shownAt < 0) {
                save(shot, "bonus-eaten-unseen");
                running = 0;
            }
            if (now.ok) heads = now;
        }
        if (isRunning && lastRunning && !scene.hasBonus && shownAt >= 0) {
            bool eaten = previous.hasBonus && scene.hasHead && scene.head.x == previous.bonus.x &&
                         std::fabs(scene.head.y - previous.bonus.y) <= 0.5f;
            save(shot, eaten ? "bonus-eaten" : "bonus-gone");
            if (eaten) {
                running = 0;
                shownAt = -1;
            } else {
                goneAt = running;
            }
        }
        lastRunning = isRunning;
        previous = scene;
        if (scene.screen == GameScreen::Death) {
            ++losses;
            lastRunning = false;
            if (!holdKeyUntilScreen(XK_space, GameScreen::Running, 2000,
                                    "continued-" + std::to_string(losses))) {
                // Game over: a new game, at Normal, since the '1' is still held on its menu.
                ASSERT_TRUE(holdKeyUntilScreen(XK_1, GameScreen::SkillMenu, 5000, "new-game"));
                ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "new-running"));
            }
            continue;
        }
        if (isRunning && scene.hasHead && scene.hasBonus && scene.bonus.x == scene.head.x &&
            scene.bonus.y > scene.head.y) {
            // Left acts while no key of the other axis is held; then Up again.
            ASSERT_TRUE(holdKeyUntil(
                XK_Left,
                [&](const Shot& s) {
                    SceneView now = readScene(s, v);
                    return now.hasHead && now.head.x < scene.head.x;
                },
                3000, "aside"));
            ASSERT_TRUE(holdKeyUntil(
                XK_Up,
                [&](const Shot& s) {
                    SceneView now = readScene(s, v);
                    return now.hasHead && now.head.y > scene.head.y;
                },
                3000, "up-again"));
            // The game ran on meanwhile: the next shot counts the time since this one.
        }
    }
    ASSERT_GE(shownAt, 0) << "no bonus apple in " << running << " s of running play";
    ASSERT_GE(goneAt, 0) << "the bonus apple did not go";
    // The shots around a snake's loss and the next one's start each leave up to two shots'
    // time unseen.
    EXPECT_GE(shownAt, 9.0);
    EXPECT_LE(shownAt, 11.5);
    EXPECT_GE(goneAt - shownAt, 2.3);
    EXPECT_LE(goneAt - shownAt, 4.0);
    std::printf("bonus apple shown after %.2f s of running play, for %.2f s\n", shownAt,
                goneAt - shownAt);

    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
