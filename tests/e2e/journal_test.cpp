// SPDX-License-Identifier: MIT
// journal_test.cpp: a game recorded with --record and replayed with --replay: the fast replay
// tells the points the screen showed; a journal the rules harness wrote takes the game to the
// level-complete screen of level 3, with the same screens; broken journals are refused.
#include "game_session.h"

#include <X11/keysym.h>

#include <fstream>
#include <sstream>

namespace {

using Journal = GameSession;

// The number after `label` ("points: ") in a replay's or a bot's lines; -1 when none.
int numberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST_F(Journal, AGameRecordedReplaysFastToThePointsTheScreenShowed)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWith({"--record", "game.sj"}, "record"));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "menu")) << "no skill menu";
    Projection v = view();

    // Started at Easy, turned left, lost at the left border (perhaps with an apple on the way).
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "started"));
    ASSERT_TRUE(holdKeyUntil(
        XK_Left,
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.x < 0;
        },
        5000, "turned"))
        << "the snake did not turn left";
    Shot lost;
    ASSERT_TRUE(waitForScreen(GameScreen::Death, 15000, "lost", &lost)) << "the snake was not lost";
    const HeadsUp hud = readHeadsUp(lost, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    // '2' saves the best score and quits: the journal's end is written.
    EXPECT_EQ(holdKeyUntilExit(XK_2), 0);

    // Another best score in the folder: the replay reads the journal's and writes none.
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("4321"));
    std::string said;
    EXPECT_EQ(runToEnd({"--replay", "game.sj", "--fast"}, "replay", &said), 0) << said;
    EXPECT_EQ(numberAfter(said, "points: "), hud.points)
        << said << "\nthe screen read " << describe(hud);
    EXPECT_EQ(numberAfter(said, "snakes: "), hud.snakes) << said;
    EXPECT_EQ(numberAfter(said, "level: "), hud.level) << said;
    EXPECT_EQ(numberAfter(said, "best score: "), hud.points) << said;
    EXPECT_NE(said.find("the replay matches"), std::string::npos) << said;
    std::string score;
    ASSERT_TRUE(readFile(scorePath(), &score));
    EXPECT_EQ(score, "4321");
}

// The level-complete screen of level 3 without a player: a journal that a bot wrote on the
// rules alone, replayed in the window in real time.
TEST_F(Journal, AJournalOfTheRulesHarnessShowsTheLevelCompleteScreenOfLevel3)
{
    std::string bot;
    ASSERT_NO_FATAL_FAILURE(writeScriptedJournal("level3", "level3.sj", &bot));
    const int points = numberAfter(bot, "points: ");
    ASSERT_GT(points, 0) << bot;
    ASSERT_NO_FATAL_FAILURE(seedScoreFile("777"));

    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    // No question: the window opens as the journal's game did, windowed.
    ASSERT_NO_FATAL_FAILURE(launchWith({"--replay", "level3.sj"}, "replay"));
    ASSERT_NE(waitForGameWindow(), 0u);
    Projection v = view();
    Shot done;
    // The level-complete screen of level 2 passes on the way.
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            if (readScene(s, v).screen != GameScreen::LevelDone) return false;
            const HeadsUp seen = readHeadsUp(s, v);
            return seen.ok && seen.level == 3;
        },
        90000, "level-3-done", &done))
        << "the replay did not reach the level-complete screen of level 3";
    // The replay holds the journal's last picture.
    const HeadsUp hud = readHeadsUp(done, v);
    ASSERT_TRUE(hud.ok) << hud.error;
    EXPECT_EQ(hud.level, 3) << describe(hud);
    if (hud.level != 3) return;
    EXPECT_EQ(hud.points, points) << describe(hud);
    EXPECT_EQ(hud.snakes, 6) << describe(hud);
    EXPECT_EQ(hud.best, 0) << "the best score is the journal's, not the folder's: "
                           << describe(hud);
    EXPECT_TRUE(blockLineIs(done, v, 0, "Level 3"));
    EXPECT_TRUE(blockLineIs(done, v, -1, "Level Bonus = 400"));
    EXPECT_TRUE(blockLineIs(done, v, -2, "Extra Life!"));
    EXPECT_TRUE(blockLineIs(done, v, -3, "Press SPACE to continue"));

    // The player's keys do nothing in a replay: SPACE leaves nothing.
    EXPECT_FALSE(holdKeyUntilScreen(XK_space, GameScreen::Running, 1500, "space-ignored"));
    EXPECT_EQ(closeGame(), 0);
    const std::string said = gameOutput("replay");
    EXPECT_NE(said.find("the replay matches"), std::string::npos) << said;
    std::string score;
    ASSERT_TRUE(readFile(scorePath(), &score));
    EXPECT_EQ(score, "777");
}

// A screen-mode switch is a new start-up in the journal: the replay re-creates its window in the
// recorded mode where the recorded game did, and still matches.
TEST_F(Journal, AReplayRecreatesTheWindowWhereTheRecordedGameSwitchedItsMode)
{
    // On an 800 x 600 display the game can run full-screen and windowed.
    ASSERT_NO_FATAL_FAILURE(startDisplay(800, 600));
    ASSERT_NO_FATAL_FAILURE(launchWith({"--record", "switch.sj"}, "record"));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    XWindow windowed = waitForGameWindow();
    ASSERT_NE(windowed, 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "record-menu"));
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "record-running"));
    switchScreenMode();
    ASSERT_NE(waitForGameWindow(15000, windowed), 0u) << "no new window after the switch";
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "record-full-screen-menu"));
    ASSERT_TRUE(fullScreenWindow()) << "the switch did not go full screen";
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "record-running-again"));
    EXPECT_EQ(closeGame(), 0);

    ASSERT_NO_FATAL_FAILURE(launchWith({"--replay", "switch.sj"}, "replay"));
    const XWindow first = waitForGameWindow();
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(fullScreenWindow()) << "the replay did not open windowed, as the game started";
    ASSERT_NE(waitForGameWindow(30000, first), 0u) << "the replay did not re-create its window";
    EXPECT_TRUE(fullScreenWindow()) << "the replay's second window is not the full-screen one";
    ASSERT_TRUE(waitForScreen(GameScreen::Running, 15000, "replay-running-again"));
    EXPECT_EQ(closeGame(), 0);

    std::string said;
    EXPECT_EQ(runToEnd({"--replay", "switch.sj", "--fast"}, "fast", &said), 0) << said;
    EXPECT_NE(said.find("the replay matches"), std::string::npos) << said;
}

// Broken journals: each refused with its word and exit code 2, before any window.
TEST_F(Journal, BrokenJournalsAreRefusedWithExitCode2)
{
    ASSERT_NO_FATAL_FAILURE(writeScriptedJournal("death", "good.sj"));
    const std::string good = bytesOf(workDir + "/good.sj");
    ASSERT_GT(good.size(), 100u);
    std::string future = good;
    future[8] = 3;
    std::string damaged = good;
    damaged[good.size() / 2] = '\x7F';
    damaged[good.size() / 2 + 1] = '\x7F';
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"foreign.sj", "Sphere Snake\n", "not a journal of this game"},
        {"future.sj", future, "journal version 3 is newer than this game's 1"},
        {"damaged.sj", damaged, "not a journal of this game (damaged at byte"},
        {"cut.sj", good.substr(0, good.size() / 2), "the journal was cut short after update"},
        {"missing.sj", "", "cannot be read"},
    };
    for (const auto& c : cases) {
        if (std::string(c.file) != "missing.sj") writeBytes(workDir + "/" + c.file, c.bytes);
        std::string said;
        EXPECT_EQ(runToEnd({"--replay", c.file, "--fast"}, c.file, &said), 2)
            << c.file << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.file << ": " << said;
    }
}

// The options a command-line player expects, told where the player reads them.
TEST_F(Journal, HelpAndVersionAreToldAndAnUnknownOptionRefused)
{
    std::string said;
    EXPECT_EQ(runToEnd({"--version"}, "version", &said), 0);
    EXPECT_EQ(said.rfind("Sphere Snake 1.", 0), 0u) << said;
    EXPECT_EQ(runToEnd({"--help"}, "help", &said), 0);
    EXPECT_NE(said.find("--replay FILE"), std::string::npos) << said;
    EXPECT_NE(said.find("--record FILE"), std::string::npos) << said;
    EXPECT_EQ(runToEnd({"--fullscreen"}, "unknown", &said), 2);
    EXPECT_NE(said.find("unknown option \"--fullscreen\""), std::string::npos) << said;
}

// A journal that cannot be made stops nothing: the game is played as usual, and says why.
TEST_F(Journal, AJournalThatCannotBeWrittenLetsTheGameGoOn)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWith({"--record", "no-such-folder/game.sj"}, "record"));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "menu")) << "no skill menu";
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "started"));
    EXPECT_EQ(closeGame(), 0);
    const std::string said = gameOutput("record");
    EXPECT_NE(said.find("cannot be made"), std::string::npos) << said;
    EXPECT_NE(said.find("the game goes on without it"), std::string::npos) << said;
}

}  // namespace
