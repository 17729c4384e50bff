// SPDX-License-Identifier: MIT
// gnome_test.cpp: the game on GNOME's compositor (mutter headless with a 1024 x 768 virtual
// monitor), through its XWayland as SDL takes it there: No gives an 800 x 600 client area; Yes
// gives a frameless 800 x 600 window at (0, 0) with no "Error" box, whose first frame reads
// exactly; a short full-screen game ends with its score saved; closing the window ends the game
// with code 0.
#include "game_session.h"

#include <X11/keysym.h>

namespace {

class Gnome : public GameSession {
protected:
    // Starts the game full screen (Yes) and waits for its skill menu; the deciding shot in `menu`.
    void launchFullScreen(Shot* menu, const std::string& label = "game")
    {
        ASSERT_NO_FATAL_FAILURE(launch(label));
        ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
        ASSERT_NE(waitForGameWindow(), 0u);
        ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu", menu));
    }
};

// The frame a fresh game shows on its skill menu, read glyph by glyph and sphere by sphere.
void expectFirstFrame(const Shot& first, const Projection& v)
{
    HeadsUp hud = readHeadsUp(first, v);
    ASSERT_TRUE(hud.ok) << hud.error << "; read: " << describe(hud);
    EXPECT_GT(hud.fps, 0) << describe(hud);
    EXPECT_EQ(hud.snakes, 5) << describe(hud);
    EXPECT_EQ(hud.level, 1) << describe(hud);
    EXPECT_EQ(hud.best, 0) << describe(hud);
    // An apple placed on the head's cell at start-up is eaten at once, on the menu.
    EXPECT_LE(hud.apples, 1) << describe(hud);
    EXPECT_EQ(hud.points, 10 * hud.apples) << describe(hud);
    EXPECT_EQ(hud.applesLeft, 5 - hud.apples) << describe(hud);
    const char* menu[] = {
        "Choose your Skill:",      "1. Normal", "2. Hard", "3. Expert", "Current Skill: Easy",
        "Press SPACE to start...", ""};
    for (int row = 0; row < 7; ++row) EXPECT_TRUE(blockLineIs(first, v, 3 - row, menu[row]));
    SceneView scene = readScene(first, v);
    ASSERT_TRUE(scene.hasHead) << "no white head on the playfield";
    EXPECT_EQ(scene.head, (FieldCell{0, 0})) << "head at " << describe(scene.head);
    const FieldCell segment{0, -0.5f};  // the first segment waits one step below the head
    EXPECT_TRUE(scene.hasApple) << "no apple";
    EXPECT_FALSE(scene.hasBonus) << "a bonus apple before any play, at " << describe(scene.bonus);
    ASSERT_EQ(scene.body.size(), 1u);
    EXPECT_EQ(scene.body.front(), segment);
}

TEST_F(Gnome, AnsweredNoOpensAWindowWithAn800x600ClientArea)
{
    ASSERT_NO_FATAL_FAILURE(startGnome());
    if (IsSkipped()) return;
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu));
    WindowGeometry client, frame;
    ASSERT_TRUE(x.geometry(gameWindow, &client));
    ASSERT_TRUE(x.frameGeometry(gameWindow, &frame));
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(menu.width, 800);
    EXPECT_EQ(menu.height, 600);
    EXPECT_GT(frame.height, client.height) << "the windowed game has no frame";
    EXPECT_EQ(x.findWindow("Error"), 0u);
    x.closeAsWindowManager(gameWindow);
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(Gnome, AnsweredYesRunsAFramelessWindowAtTheCornerWhoseFirstFrameReadsExactly)
{
    ASSERT_NO_FATAL_FAILURE(startGnome());
    if (IsSkipped()) return;
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen(&menu));
    EXPECT_EQ(x.findWindow("Error"), 0u) << "the mode switch failed on GNOME";
    WindowGeometry client, frame;
    ASSERT_TRUE(x.geometry(gameWindow, &client));
    ASSERT_TRUE(x.frameGeometry(gameWindow, &frame));
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(frame.x, 0) << "framed";
    EXPECT_EQ(frame.y, 0) << "framed";
    EXPECT_EQ(frame.width, 800) << "framed";
    EXPECT_EQ(frame.height, 600) << "framed";
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);
    expectFirstFrame(menu, view());
    x.closeAsWindowManager(gameWindow);
    EXPECT_EQ(waitForExit(), 0);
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
