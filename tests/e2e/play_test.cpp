// SPDX-License-Identifier: MIT
// play_test.cpp: playing the game with the keyboard: the snake's climb without steering, a bot
// that finishes a level and quits from the pause screen, and the death and game-over screens,
// each checked against the heads-up display read from the screen.
#include "game_session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Play = GameSession;

// A step of the snake, as seen between two shots.
enum Heading { UP, DOWN, LEFT, RIGHT, NONE };

FieldCell stepFrom(const FieldCell& cell, Heading heading)
{
    switch (heading) {
    case UP: return FieldCell{cell.x, cell.y + 0.5f};
    case DOWN: return FieldCell{cell.x, cell.y - 0.5f};
    case LEFT: return FieldCell{cell.x - 0.5f, cell.y};
    case RIGHT: return FieldCell{cell.x + 0.5f, cell.y};
    case NONE: break;
    }
    return cell;
}

Heading headingOf(const FieldCell& from, const FieldCell& to)
{
    for (Heading h : {UP, DOWN, LEFT, RIGHT}) {
        if (stepFrom(from, h) == to) return h;
    }
    return NONE;
}

Heading reverseOf(Heading h)
{
    switch (h) {
    case UP: return DOWN;
    case DOWN: return UP;
    case LEFT: return RIGHT;
    case RIGHT: return LEFT;
    case NONE: break;
    }
    return NONE;
}

XKey keyOf(Heading h)
{
    switch (h) {
    case UP: return XK_Up;
    case DOWN: return XK_Down;
    case LEFT: return XK_Left;
    case RIGHT: return XK_Right;
    case NONE: break;
    }
    return 0;  // no key
}

bool contains(const std::vector<FieldCell>& cells, const FieldCell& c)
{
    for (const FieldCell& d : cells) {
        if (d == c) return true;
    }
    return false;
}

// The bot's choice at a new cell: the heading, not back onto the body, that brings the head
// nearest to the target without leaving the field or running into a segment.
Heading chooseHeading(const FieldCell& head, Heading current, const FieldCell& target,
                      const std::vector<FieldCell>& body)
{
    Heading best = current;
    double bestDistance = 1e9;
    for (Heading h : {current, UP, DOWN, LEFT, RIGHT}) {
        if (h == NONE || h == reverseOf(current)) continue;
        FieldCell next = stepFrom(head, h);
        if (!fieldContains(next) || contains(body, next)) continue;
        double distance = std::fabs(next.x - target.x) + std::fabs(next.y - target.y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = h;
        }
    }
    return best;
}

TEST_F(Play, WithoutSteeringTheSnakeClimbsAndIsLostAtTheTopBorder)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    Projection v = view();

    // Follow the head from shot to shot until the death screen shows.
    std::vector<FieldCell> cells;
    long long timedFrom = 0, deathAt = 0;
    float timedFromY = 0;
    auto follow = [&](const Shot& s) {
        SceneView scene = readScene(s, v);
        if (scene.hasHead && (cells.empty() || cells.back() != scene.head)) {
            cells.push_back(scene.head);
            // The clock starts at the first cell seen from (0, 1) on: the steps before may
            // still carry the start's key hold.
            if (scene.head.x == 0 && scene.head.y >= 1 && timedFrom == 0) {
                timedFrom = nowMs();
                timedFromY = scene.head.y;
            }
        }
        if (scene.screen == GameScreen::Death) {
            deathAt = nowMs();
            return true;
        }
        return false;
    };
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "started"));
    Shot lost;
    ASSERT_TRUE(waitForShot(follow, 15000, "lost", &lost)) << "the snake was not lost within 15 s";
    HeadsUp hud = readHeadsUp(lost, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    EXPECT_EQ(hud.snakes, 5) << "the death screen still counts the lost snake: " << describe(hud);
    EXPECT_TRUE(blockLineIs(lost, v, 2, "Press SPACE to continue"));

    // Straight up, whole cells at a time, from the centre to the top border line. A
    // loaded machine may take a screenshot slower than a step, so a shot can miss a cell;
    // the timing below holds the pace to one step per quarter second.
    ASSERT_GE(cells.size(), 2u);
    EXPECT_TRUE(cells.front() == (FieldCell{0, 0}) || cells.front() == (FieldCell{0, 0.5f}))
        << "first seen at " << describe(cells.front());
    for (size_t i = 1; i < cells.size(); ++i) {
        float rise = cells[i].y - cells[i - 1].y;
        EXPECT_TRUE(cells[i].x == 0 && rise > 0 && std::fmod(rise, 0.5f) == 0)
            << "step " << i << ": " << describe(cells[i - 1]) << " to " << describe(cells[i]);
    }
    EXPECT_EQ(cells.back(), (FieldCell{0, static_cast<float>(FIELD_TOP)}))
        << "lost at " << describe(cells.back());

    // At Easy a step takes a quarter second (a little more: a step waits for a frame).
    ASSERT_NE(timedFrom, 0);
    ASSERT_LT(timedFromY, FIELD_TOP);
    double steps = (FIELD_TOP - timedFromY) / CELL_SIZE;
    double seconds = (deathAt - timedFrom) / 1000.0;
    EXPECT_GE(seconds, steps * 0.25 - 0.35) << "faster than a step per quarter second";
    EXPECT_LE(seconds, steps * 0.25 * 3 + 0.5) << "far slower than a step per quarter second";

    // SPACE continues with the next snake, climbing from the centre again.
    Shot next;
    EXPECT_TRUE(holdKeyUntil(
        XK_space,
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.screen == GameScreen::Running && scene.hasHead && scene.head.x == 0 &&
                   scene.head.y <= 2.0f;
        },
        5000, "next-snake", &next))
        << "SPACE did not continue with a new snake from the centre";
    hud = readHeadsUp(next, v);
    EXPECT_TRUE(hud.ok && hud.snakes == 4) << describe(hud) << hud.error;

    EXPECT_EQ(closeGame(), 0);
}

// The apples a level asks for, as the game sets them: 5 for level 1, then 5 N (N - 1) + 5.
int applesNeeded(int level)
{
    return 5 * level * (level - 1) + 5;
}

// Whether the points of two readings of the heads-up display add up: 10 for each apple eaten
// between them and 25 times the level for a bonus apple, which is then gone from the screen.
// What the screen shows is the record: an apple put back under the head, or eaten between two
// shots, counts; so does a bonus apple that showed up under the head and was eaten at once.
::testing::AssertionResult pointsAddUp(const HeadsUp& before, const HeadsUp& after,
                                       bool bonusShowsAfter)
{
    int eaten = after.apples - before.apples;
    if (after.level == before.level + 1) {
        eaten = applesNeeded(before.level) - before.apples + after.apples;
    } else if (after.level != before.level) {
        eaten = -1;
    }
    int rest = after.points - before.points - 10 * eaten;
    bool bonus = !bonusShowsAfter && (rest == 25 * before.level || rest == 25 * after.level);
    if (eaten >= 0 && (rest == 0 || bonus) &&
        after.applesLeft == applesNeeded(after.level) - after.apples) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "from \"" << describe(before) << "\" to \"" << describe(after) << "\" (" << eaten
           << " apples eaten, " << rest << " points more, the bonus apple "
           << (bonusShowsAfter ? "still shows" : "does not show") << "; "
           << applesNeeded(after.level) - after.apples << " apples left)";
}

// Whether the points at level 1 are what apples and bonus apples pay: 10 for each apple the
// screen counts, plus 25 for each bonus apple.
bool eatenOnly(const HeadsUp& hud)
{
    int rest = hud.points - 10 * hud.apples;
    return hud.level == 1 && rest >= 0 && rest % 25 == 0;
}

TEST_F(Play, ABotFinishesTheFirstLevelThenQuitsFromThePauseScreenAndTheScoreIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu));
    Projection v = view();
    HeadsUp hud = readHeadsUp(menu, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "started"));

    // The bot holds the arrow key of the heading it wants and changes keys only when it has
    // seen the head step: one turn per step, so it never turns the snake back on itself. At
    // every step it reads the heads-up display and checks it against what it saw.
    int losses = 0, readings = 0;
    bool havePrevious = false;
    SceneView previous;
    Heading heading = UP;
    XKey held = 0;
    auto hold = [&](XKey key) {
        if (key == held) return;
        if (held != 0) releaseKey(held);
        if (key != 0) pressKey(key);
        held = key;
    };
    Shot levelDone;
    long long giveUpAt = nowMs() + 100000;
    while (nowMs() < giveUpAt) {
        Shot shot = shoot();
        if (shot.empty()) {
            sleepMs(20);
            continue;
        }
        SceneView scene = readScene(shot, v);
        if (scene.screen == GameScreen::LevelDone) {
            levelDone = shot;
            save(shot, "level-done");
            break;
        }
        if (scene.screen == GameScreen::Death) {
            // Lost a snake: go on with the next one.
            save(shot, "bot-lost");
            hold(0);
            ++losses;
            ASSERT_LE(losses, 4) << "the bot keeps losing snakes";
            HeadsUp lost = readHeadsUp(shot, v);
            ASSERT_TRUE(lost.ok) << lost.error;
            EXPECT_EQ(lost.snakes, hud.snakes) << describe(lost);
            Shot next;
            ASSERT_TRUE(
                holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "bot-continues", &next));
            HeadsUp after = readHeadsUp(next, v);
            ASSERT_TRUE(after.ok) << after.error;
            EXPECT_EQ(after.snakes, lost.snakes - 1) << describe(after);
            EXPECT_TRUE(pointsAddUp(hud, after, readScene(next, v).hasBonus));
            hud = after;
            havePrevious = false;
            heading = UP;
            continue;
        }
        if (scene.screen != GameScreen::Running || !scene.hasHead || !scene.hasApple) {
            sleepMs(10);
            continue;
        }
        if (havePrevious && scene.head != previous.head) {
            HeadsUp now = readHeadsUp(shot, v);
            ASSERT_TRUE(now.ok) << now.error;
            ++readings;
            EXPECT_TRUE(pointsAddUp(hud, now, scene.hasBonus))
                << "; the apple was at " << describe(previous.apple) << ", now at "
                << describe(scene.apple) << ", the head at " << describe(scene.head);
            if (now.apples != hud.apples) save(shot, "apples-" + std::to_string(now.apples));
            hud = now;
            // Turn only after a single step seen: after a missed one the heading is unsure.
            Heading moved = headingOf(previous.head, scene.head);
            if (moved != NONE) {
                heading = moved;
                Heading wanted = chooseHeading(scene.head, heading, scene.apple, scene.body);
                hold(wanted == heading ? 0 : keyOf(wanted));
            }
        }
        previous = scene;
        havePrevious = true;
        sleepMs(10);
    }
    hold(0);
    ASSERT_FALSE(levelDone.empty())
        << "the bot did not finish level 1 in 100 s; the screen read " << describe(hud);
    EXPECT_GT(readings, 5);

    // Level 2 is next: the figure the screen shows for Easy, no award in the points, and 15
    // apples to eat.
    HeadsUp done = readHeadsUp(levelDone, v);
    ASSERT_TRUE(done.ok) << done.error;
    EXPECT_EQ(done.level, 2) << describe(done);
    EXPECT_TRUE(pointsAddUp(hud, done, readScene(levelDone, v).hasBonus));
    EXPECT_TRUE(blockLineIs(levelDone, v, 0, "Level 2"));
    EXPECT_TRUE(blockLineIs(levelDone, v, -1, "Level Bonus = 100"));
    EXPECT_TRUE(blockLineIs(levelDone, v, -2, ""));
    EXPECT_TRUE(blockLineIs(levelDone, v, -3, "Press SPACE to continue"));

    // On into level 2, then pause and quit with F1: the best score saved is the points.
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "level-2"));
    Shot paused;
    ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "paused", &paused));
    EXPECT_TRUE(blockLineIs(paused, v, 0, "PAUSED - Press SPACE to Continue"));
    EXPECT_TRUE(blockLineIs(paused, v, -1, "Press F1 to exit to Windows"));
    HeadsUp last = readHeadsUp(paused, v);
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.level, 2) << describe(last);
    EXPECT_EQ(holdKeyUntilExit(XK_F1), 0);

    std::string saved;
    ASSERT_TRUE(readFile(scorePath(), &saved)) << "no Highscore.hsc after F1";
    EXPECT_EQ(saved, std::to_string(std::max(last.points, last.best)) + scoreLineEnd())
        << "the pause screen read " << describe(last);
    EXPECT_GE(last.points, 50);
}

TEST_F(Play, GameOverAndTheTwoExitsOfTheDeathScreen)
{
    // A best score below anything a game scores: the death screen raises it to the points.
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("-5\n"));
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu));
    Projection v = view();
    HeadsUp hud = readHeadsUp(menu, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    EXPECT_EQ(hud.best, -5) << describe(hud);
    EXPECT_EQ(hud.snakes, 5) << describe(hud);
    EXPECT_TRUE(blockLineIs(menu, v, -1, "Current Skill: Easy"));

    // At Easy the snake climbs to the border in three seconds: lose all six. Each SPACE is let
    // go as soon as the snake runs again; at a quicker skill a loaded machine could still hold
    // it when the next snake is lost, and so spend two snakes at once. An apple in the snake's
    // way is eaten: the points are whatever the screen shows, and the best score follows them.
    ASSERT_TRUE(holdKeyUntil(
        XK_space, [&](const Shot& s) { return readScreen(s, v) != GameScreen::SkillMenu; }, 5000,
        "started"));
    int gameOverPoints = -1;
    for (int life = 1; life <= 6; ++life) {
        // The frame that shows the loss first may still show the old best score: the death
        // screen raises it from its first update on.
        Shot death;
        ASSERT_TRUE(waitForShot(
            [&](const Shot& s) {
                hud = readHeadsUp(s, v);
                return readScreen(s, v) == GameScreen::Death && hud.ok && hud.best == hud.points;
            },
            10000, "lost-" + std::to_string(life), &death))
            << "snake " << life << " was not lost, or the best score was not raised to the "
            << "points; the screen read " << describe(hud) << " " << hud.error;
        EXPECT_EQ(hud.snakes, 6 - life) << "snake " << life << " lost: " << describe(hud);
        EXPECT_TRUE(eatenOnly(hud)) << describe(hud);
        EXPECT_TRUE(blockLineIs(death, v, 2, life < 6 ? "Press SPACE to continue" : "GAME OVER!"))
            << "snake " << life;
        EXPECT_TRUE(blockLineIs(death, v, 1, "1. Start New Game"));
        EXPECT_TRUE(blockLineIs(death, v, 0, "2. Exit to Windows"));
        if (life == 6) gameOverPoints = hud.points;
        if (life < 6) {
            Shot next;
            ASSERT_TRUE(holdKeyUntil(
                XK_space, [&](const Shot& s) { return readScreen(s, v) != GameScreen::Death; },
                5000, "continued-" + std::to_string(life), &next));
            HeadsUp after = readHeadsUp(next, v);
            EXPECT_TRUE(after.ok && after.snakes == 5 - life)
                << "after SPACE on snake " << life << ": " << describe(after) << after.error;
        }
    }

    // Game over: SPACE does nothing any more, however long it is held.
    pressKey(XK_space);
    long long until = nowMs() + 800;
    while (nowMs() < until) {
        Shot s = shoot();
        EXPECT_EQ(readScreen(s, v), GameScreen::Death) << "SPACE left the game-over screen";
        sleepMs(30);
    }
    releaseKey(XK_space);

    // '1': a new game on the skill menu, the snake back at the centre, and the '1' still held
    // there chooses Normal. The raised best score stays in memory.
    Shot newGame;
    ASSERT_TRUE(holdKeyUntilScreen(XK_1, GameScreen::SkillMenu, 5000, "new-game", &newGame));
    EXPECT_TRUE(blockLineIs(newGame, v, -1, "Current Skill: Normal"));
    hud = readHeadsUp(newGame, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    EXPECT_EQ(hud.snakes, 5) << describe(hud);
    EXPECT_EQ(hud.level, 1) << describe(hud);
    EXPECT_EQ(hud.best, gameOverPoints) << describe(hud);
    // The apples stay where they were: one under the centre is eaten on the menu at once.
    EXPECT_TRUE(eatenOnly(hud)) << describe(hud);
    SceneView fresh = readScene(newGame, v);
    EXPECT_TRUE(fresh.hasHead && fresh.head == (FieldCell{0, 0}))
        << "the snake is not at the centre";

    // The skill menu names the skill chosen: '3' Expert, then '1' Normal again.
    ASSERT_TRUE(holdKeyUntil(
        XK_3, [&](const Shot& s) { return bool(blockLineIs(s, v, -1, "Current Skill: Expert")); },
        5000, "expert"))
        << "'3' did not choose Expert";
    ASSERT_TRUE(holdKeyUntil(
        XK_1, [&](const Shot& s) { return bool(blockLineIs(s, v, -1, "Current Skill: Normal")); },
        5000, "normal"))
        << "'1' did not choose Normal";

    // Lose this snake too, then '2': the best score is saved and the game ends.
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "normal-running"));
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            hud = readHeadsUp(s, v);
            return readScreen(s, v) == GameScreen::Death && hud.ok &&
                   hud.best == std::max(gameOverPoints, hud.points);
        },
        10000, "lost-at-normal"))
        << "the snake was not lost, or the best score is not the higher of the two games' "
        << "points; the screen read " << describe(hud) << " " << hud.error;
    EXPECT_EQ(holdKeyUntilExit(XK_2), 0);
    std::string saved;
    ASSERT_TRUE(readFile(scorePath(), &saved));
    EXPECT_EQ(saved, std::to_string(hud.best) + scoreLineEnd())
        << "the best of -5 and the games' points, as the screen showed it";

    // The next start shows it.
    Shot again;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&again, "again"));
    HeadsUp next = readHeadsUp(again, v);
    EXPECT_TRUE(next.ok && next.best == hud.best) << describe(next) << next.error;
    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
