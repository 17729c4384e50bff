// SPDX-License-Identifier: MIT
// high_score_test.cpp: the best score read from "Highscore.hsc" at start-up, as the heads-up
// display shows it, and files that hold no score or are no file at all.
#include "game_session.h"

#include <X11/keysym.h>

#include <sys/stat.h>

namespace {

class HighScore : public GameSession {
protected:
    // The best score the heads-up display shows on the skill menu of a fresh start.
    ::testing::AssertionResult showsBest(const Shot& menu, int best)
    {
        HeadsUp hud = readHeadsUp(menu, view());
        if (hud.ok && hud.best == best) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "not \"Highscore: " << best << "\": read " << describe(hud) << " " << hud.error;
    }
};

TEST_F(HighScore, TheStoredBestScoreShowsAndDamagedFilesDoNotStopTheGame)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));

    // No file: "Highscore: 0".
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu, "missing"));
    EXPECT_TRUE(showsBest(menu, 0));
    ASSERT_EQ(closeGame(), 0);

    // 345: three digits.
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("345\n"));
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu, "stored-345"));
    EXPECT_TRUE(showsBest(menu, 345));
    ASSERT_EQ(closeGame(), 0);

    // Binary junk holds no number: the game starts with 0 and plays; the file stays as it was.
    const std::string junk("\x01\xff\xfe\x00junk\x7f\x80", 11);
    ASSERT_NO_FATAL_FAILURE(seedScoreFile(junk));
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu, "junk"));
    EXPECT_TRUE(showsBest(menu, 0)) << "junk does not read as 0";
    EXPECT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "junk-running"));
    ASSERT_EQ(closeGame(), 0);
    std::string after;
    ASSERT_TRUE(readFile(scorePath(), &after));
    EXPECT_EQ(after, junk);

    // A folder of that name can be neither read nor written: the game starts with 0, plays,
    // and still quits cleanly from the pause screen.
    ASSERT_EQ(std::remove(scorePath().c_str()), 0);
    ASSERT_EQ(mkdir(scorePath().c_str(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu, "folder"));
    EXPECT_TRUE(showsBest(menu, 0)) << "a folder does not read as 0";
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "folder-running"));
    ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "folder-paused"));
    EXPECT_EQ(holdKeyUntilExit(XK_F1), 0) << "saving into a folder must not break the exit";
    struct stat info;
    ASSERT_EQ(stat(scorePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A named pipe called "Highscore.hsc" that nobody reads or writes: opened as a plain file it
// would hold the start-up before the first frame and the saving exit for good. The game starts
// to its skill menu with no best score, and F1 on the pause screen ends it at once.
TEST_F(HighScore, APipeInPlaceOfTheFileHoldsNeitherTheStartNorTheExit)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_EQ(mkfifo(scorePath().c_str(), 0644), 0);
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchWindowed(&menu, "pipe"));
    EXPECT_TRUE(showsBest(menu, 0)) << "a pipe does not read as 0";
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "pipe-running"));
    ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "pipe-paused"));
    EXPECT_EQ(holdKeyUntilExit(XK_F1, 1000), 0) << "the saving exit must not wait on the pipe";
    struct stat info;
    ASSERT_EQ(lstat(scorePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

}  // namespace
