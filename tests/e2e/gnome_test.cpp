// SPDX-License-Identifier: MIT
// gnome_test.cpp: the game on GNOME's compositor (mutter headless with a 1024 x 768 virtual
// monitor), through its XWayland as SDL takes it there: No gives an 800 x 600 client area; Yes
// gives a frameless 800 x 600 window at (0, 0) with no "Error" box, whose first frame reads
// exactly; a short full-screen game ends with its score saved; closing the window ends the game
// with code 0.
#include "game_session.h"

#include <X11/keysym.h>

namespace {

using Gnome = GameSession;

TEST_F(Gnome, AnsweredNoOpensAWindowWithAn800x600ClientArea)
{
    ASSERT_NO_FATAL_FAILURE(startGnome());
    if (IsSkipped()) return;
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu));
    WindowGeometry client = windowGeometry(), frame = frameGeometry();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(menu.width, 800);
    EXPECT_EQ(menu.height, 600);
    EXPECT_GT(frame.height, client.height) << "the windowed game has no frame";
    EXPECT_FALSE(errorBoxShown());
    EXPECT_EQ(closeGame(), 0);
}

TEST_F(Gnome, AnsweredYesRunsAFramelessWindowAtTheCornerWhoseFirstFrameReadsExactly)
{
    ASSERT_NO_FATAL_FAILURE(startGnome());
    if (IsSkipped()) return;
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen(&menu));
    EXPECT_FALSE(errorBoxShown()) << "the mode switch failed on GNOME";
    ASSERT_NO_FATAL_FAILURE(expectFramelessAtCorner());
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);
    ASSERT_NO_FATAL_FAILURE(expectFreshSkillMenu(menu, view()));
    EXPECT_EQ(closeGame(), 0);
}

TEST_F(Gnome, AShortFullScreenGameEndsWithItsScoreSaved)
{
    ASSERT_NO_FATAL_FAILURE(startGnome());
    if (IsSkipped()) return;
    // A best score below anything a game scores: the exit from the death screen saves the points.
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("-5\n"));
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen(&menu));
    Projection v = view();
    // Started, the snake climbs into the top border by itself.
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));
    Shot death;
    ASSERT_TRUE(waitForScreen(GameScreen::Death, 20000, "death", &death));
    HeadsUp last = readHeadsUp(death, v);
    ASSERT_TRUE(last.ok) << last.error << "; read: " << describe(last);
    EXPECT_EQ(holdKeyUntilExit(XK_2), 0);
    std::string saved;
    ASSERT_TRUE(readFile(scorePath(), &saved)) << "no Highscore.hsc after 2";
    EXPECT_EQ(saved, std::to_string(last.points) + scoreLineEnd()) << describe(last);
}

}  // namespace
