// SPDX-License-Identifier: MIT
// startup_test.cpp: the start-up question and its three outcomes, and the first frame a new
// game shows.
#include "game_session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace {

using StartUp = GameSession;

using FirstFrame = GameSession;

TEST_F(StartUp, AnsweredNoOpensAn800x600WindowAtTheTopLeftCorner)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    // The window at the top-left corner, its client area 800 x 600.
    WindowGeometry where = windowGeometry(), client = clientGeometry();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(where.x, 0);
    EXPECT_EQ(where.y, 0);
    EXPECT_FALSE(fullScreenWindow()) << "a window is not the full-screen one";
    EXPECT_FALSE(errorBoxShown()) << "no error box belongs to a windowed start";
    EXPECT_EQ(closeGame(), 0);
}

TEST_F(StartUp, AnsweredYesWhereTheDisplayCannotSwitchFallsBackToASmallerWindow)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    // "Mode Switch Failed." comes before the window.
    ASSERT_NO_FATAL_FAILURE(acknowledgeBox("Error"));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForDrawnFrame(15000, "window")) << "the window shows no picture";
    WindowGeometry where = clientGeometry();
    // The whole window, frame and caption included, is 800 x 600: the client area is smaller.
    EXPECT_LT(where.width, 800);
    EXPECT_LT(where.height, 600);
    EXPECT_GT(where.width, 700);
    EXPECT_GT(where.height, 500);
    EXPECT_FALSE(fullScreenWindow()) << "a window is not the full-screen one";
    EXPECT_EQ(closeGame(), 0);
}

TEST_F(StartUp, AnsweredYesOnAn800x600DisplayRunsFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(800, 600));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "menu"));
    EXPECT_FALSE(errorBoxShown()) << "the mode switch must not fail at 800 x 600";
    WindowGeometry where = windowGeometry();
    EXPECT_EQ(where.x, 0);
    EXPECT_EQ(where.y, 0);
    EXPECT_EQ(where.width, 800);
    EXPECT_EQ(where.height, 600);
    // The full-screen window is a top-most pop-up covering the display.
    EXPECT_TRUE(fullScreenWindow()) << "not the full-screen window";
    EXPECT_EQ(closeGame(), 0);
}

TEST_F(FirstFrame, ShowsTheSkillMenuTheHeadsUpDisplayAndAFreshGame)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    ASSERT_NE(waitForGameWindow(), 0u);
    Projection v = view();
    Shot first;
    // The first shot with a drawn frame in it.
    ASSERT_TRUE(waitForDrawnFrame(15000, "first", &first));
    ColourMap map = classify(first);
    if (readScreen(first, v) != GameScreen::SkillMenu) {
        // The window may have been caught before its first complete frame: take the next.
        ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 5000, "first-menu", &first));
        map = classify(first);
    }
    for (double y : HEADS_UP_ROWS) {
        EXPECT_GE(inkIn(first, v, hudRow(v, y)), INK_PRESENT) << "no heads-up line at y = " << y;
    }
    // Between the lines and a line below the last, no text.
    const double lastRow = HEADS_UP_ROWS[HEADS_UP_LINES - 1];
    for (double y = HEADS_UP_ROWS[0]; y >= lastRow - 1; y -= 1) {
        if (std::find(std::begin(HEADS_UP_ROWS), std::end(HEADS_UP_ROWS), y) !=
            std::end(HEADS_UP_ROWS)) {
            continue;
        }
        EXPECT_LT(inkIn(first, v, hudRow(v, y)), INK_PRESENT)
            << "a heads-up line where there is none, at y = " << y;
    }
    // What they read: a fresh game at Easy, no best score yet, and a frame rate measured.
    ASSERT_NO_FATAL_FAILURE(expectFreshSkillMenu(first, v));

    // The border: white lines along its four sides and at its corners, and nothing outside it
    // but the heads-up text to the right.
    struct Point {
        double x, y;
    };
    const double middleX = (FIELD_LEFT + FIELD_RIGHT) / 2, middleY = (FIELD_BOTTOM + FIELD_TOP) / 2;
    std::vector<Point> onBorder = {{middleX, FIELD_TOP},
                                   {middleX, FIELD_BOTTOM},
                                   {FIELD_LEFT, middleY},
                                   {FIELD_RIGHT, middleY}};
    for (const auto& corner : BORDER_CORNERS) onBorder.push_back({corner[0], corner[1]});
    for (Point p : onBorder) {
        double px, py;
        v.toScreen(p.x, p.y, 0, &px, &py);
        Box around{static_cast<int>(px) - 2, static_cast<int>(py) - 2, static_cast<int>(px) + 3,
                   static_cast<int>(py) + 3};
        EXPECT_GT(countInk(map, around), 0) << "no border line at (" << p.x << ", " << p.y << ")";
    }
    double left, top, right, bottom;
    v.toScreen(FIELD_LEFT, FIELD_TOP, 0, &left, &top);
    v.toScreen(FIELD_RIGHT, FIELD_BOTTOM, 0, &right, &bottom);
    Box leftOfField{0, 0, static_cast<int>(left) - 3, v.height};
    Box belowField{0, static_cast<int>(bottom) + 4, static_cast<int>(right) + 4, v.height};
    Box aboveField{0, 0, static_cast<int>(right) + 4, static_cast<int>(top) - 3};
    EXPECT_EQ(countInk(map, leftOfField), 0);
    EXPECT_EQ(countInk(map, belowField), 0);
    EXPECT_EQ(countInk(map, aboveField), 0);

    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
