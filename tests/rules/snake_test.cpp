// SPDX-License-Identifier: MIT
// snake_test.cpp: placement and stepping of the snake.
#include "rules_support.h"

namespace {

using SnakeTest = RulesTest;

// Compares exactly, not within a tolerance: every expected coordinate in these tests is a multiple
// of 0.5, which a float holds exactly, and z must stay 0 in every check.
void expectAt(const Vec3& v, float x, float y)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(SnakeTest, InitPlacesThreeSegmentsBelowTheHeadAndKeepsTheMoveClock)
{
    // Set before init so the last checks can show that init leaves the move clock and the segments
    // past the new length as they were.
    moveClock = 0.125f;
    snake.body[5] = Vec3{2.0f, 2.0f, 0.0f};
    const Vec3 start = {1.5f, 2.0f, 0.0f};
    // The checks that follow pair the arguments up as direction, radius, start and interval;
    // body[0] lands 0.5 below the start's y.
    snake.init(DIR_LEFT, 0.25f, start, 0.05f);
    EXPECT_EQ(snake.direction, DIR_LEFT);
    EXPECT_EQ(snake.stepInterval, 0.05f);
    EXPECT_EQ(snake.radius, 0.25f);
    expectAt(snake.head, 1.5f, 2.0f);
    expectAt(snake.body[0], 0.0f, 1.5f);  // x is 0 whatever the start's x
    EXPECT_EQ(snake.length, 3);
    EXPECT_EQ(snake.stepsTaken, 0);
    EXPECT_NE(snake.sphere, nullptr);
    EXPECT_EQ(moveClock, 0.125f);
    expectAt(snake.body[5], 2.0f, 2.0f);
}

TEST_F(SnakeTest, DropsTheTimeBeyondTheInterval)
{
    // 0.25 s interval, 100 ms per call: a step after 0.3 s, then again 0.3 s later.
    const int expectedSteps[] = {0, 0, 1, 1, 1, 2};
    // The clock reads 0.1, 0.2 and 0.3 s. The third call passes 0.25 s and steps, and the clock
    // restarts from zero rather than from the 0.05 s over. Had that rest been kept, the fifth call
    // would already have reached the interval.
    for (int call = 0; call < 6; ++call) {
        snake.move(100.0f);
        EXPECT_EQ(snake.stepsTaken, expectedSteps[call]) << "call " << call + 1;
    }
}

TEST_F(SnakeTest, MakesOneStepPerCallHoweverLong)
{
    // 600000 ms is 2400 intervals of 0.25 s, yet the head moves only 0.5 up from the origin. The
    // clock is cleared rather than left at 599.75 s.
    snake.move(600000.0f);
    EXPECT_EQ(snake.stepsTaken, 1);
    expectAt(snake.head, 0.0f, 0.5f);
    EXPECT_EQ(moveClock, 0.0f);
}

TEST_F(SnakeTest, StepsOnAZeroCallWhenTheIntervalWasLowered)
{
    // Leaves 0.2 s on the clock, short of the 0.25 s interval. Lowering the interval to 0.1 s then
    // makes even a zero-length call step, so the clock is compared with the interval as it stands
    // at each call.
    snake.move(200.0f);
    ASSERT_EQ(snake.stepsTaken, 0);
    snake.stepInterval = 0.1f;
    snake.move(0.0f);
    EXPECT_EQ(snake.stepsTaken, 1);
}

TEST_F(SnakeTest, RefreshesPrevBodyWithoutAStep)
{
    // Head at (1, 1) with four segments 0.5 apart below it, at y 0.5, 0, -0.5 and -1. The loop
    // expects these copied into prevBody although no step is taken.
    layOutSnakeDown(1.0f, 1.0f, 4);
    snake.prevBody[4] = Vec3{9.0f, 9.0f, 0.0f};
    snake.move(10.0f);
    ASSERT_EQ(snake.stepsTaken, 0);
    for (int i = 0; i < 4; ++i) {
        expectAt(snake.prevBody[i], 1.0f, 0.5f - 0.5f * static_cast<float>(i));
    }
    expectAt(snake.prevBody[4], 9.0f, 9.0f);  // beyond the length: left alone
}

TEST_F(SnakeTest, StepsRightDroppingTheOldTail)
{
    snake.direction = DIR_RIGHT;
    snake.head = Vec3{1.0f, 0.0f, 0.0f};
    snake.body[0] = Vec3{0.5f, 0.0f, 0.0f};
    snake.body[1] = Vec3{0.0f, 0.0f, 0.0f};
    snake.body[2] = Vec3{-0.5f, 0.0f, 0.0f};
    // 250 ms meets the 0.25 s interval exactly, which is enough for a step. The head moves 0.5
    // right, each segment takes the place of the one ahead, and the old tail at x -0.5 is gone.
    snake.move(250.0f);
    expectAt(snake.head, 1.5f, 0.0f);
    expectAt(snake.body[0], 1.0f, 0.0f);
    expectAt(snake.body[1], 0.5f, 0.0f);
    expectAt(snake.body[2], 0.0f, 0.0f);
}

TEST_F(SnakeTest, UnfoldsFromTheCentreAfterAReset)
{
    // With this segment and the fixture's others at the origin, all segments coincide with the
    // head. Each step frees one more, so the snake reaches its full 0.5 spacing only after three
    // steps.
    snake.body[0] = Vec3{0.0f, 0.0f, 0.0f};
    struct Expected {
        float headY;
        float segmentY[3];
    };
    const Expected steps[] = {
        {0.5f, {0.0f, 0.0f, 0.0f}},
        {1.0f, {0.5f, 0.0f, 0.0f}},
        {1.5f, {1.0f, 0.5f, 0.0f}},
    };
    for (const Expected& e : steps) {
        snake.move(250.0f);
        expectAt(snake.head, 0.0f, e.headY);
        for (int i = 0; i < 3; ++i) {
            expectAt(snake.body[i], 0.0f, e.segmentY[i]);
        }
    }
}

}  // namespace
