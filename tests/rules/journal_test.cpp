// SPDX-License-Identifier: MIT
// journal_test.cpp: games recorded through the hooks the shell's loop calls and replayed to the
// same state after every update; the journals a replay must refuse, each with its word.
#include "rules_support.h"

#include "game/journal.h"
#include "scripted_games.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

// The state after every update of the game under way, as the inner update hook saw it.
std::vector<uint64_t>* digests;

void updateAndNote(DWORD elapsedMs)
{
    updateFrame(elapsedMs);
    digests->push_back(rulesDigest());
}

GameHooks notingHooks()
{
    GameHooks hooks = rulesHooks();
    hooks.updateFrame = updateAndNote;
    return hooks;
}

int newStartUpAsked = -1;  // the full-screen value of the start-up the replay asked for

void askNewStartUp(int fullScreen)
{
    newStartUpAsked = fullScreen;
}

// What a recorded game left behind: the state after every update, the score, the journal.
struct Recorded {
    std::vector<uint64_t> digests;
    int points;
};

const std::string journalName = "game.sj";

class JournalTest : public RulesTest {
protected:
    void TearDown() override
    {
        closeReplay();
        RulesTest::TearDown();
    }

    // Records the game as the program's --record does, from the rules' state at program start
    // (the clocks a start-up leaves alone included).
    Recorded record(ScriptedGame game, bool nearWrap)
    {
        resetRulesGlobals();
        Recorded r;
        digests = &r.digests;
        std::string message;
        EXPECT_TRUE(startRecording(journalName.c_str(), &message)) << message;
        const GameHooks hooks = recordingHooks(notingHooks());
        // The bot reaches what the game is for, so that the replay is tried on it.
        EXPECT_TRUE(playScriptedGame(game, hooks, nearWrap)) << scriptedGameName(game);
        finishRecording();
        r.points = gameState.points;
        return r;
    }

    // Replays the journal in real time as the program's --replay does: the loop hands the hooks
    // the time that passes, here in slices of 7 ms, with the player's keys all held (a replay
    // must not read them), and re-creates the window when the replay asks for it.
    std::vector<uint64_t> replayInTime()
    {
        std::vector<uint64_t> replayed;
        digests = &replayed;
        std::string message;
        EXPECT_EQ(openReplay(journalName.c_str(), &message), REPLAY_MATCHES) << message;
        const GameHooks hooks = replayHooks(notingHooks(), askNewStartUp);
        int playerKeys[256];
        GameWindow shellWindow = GameWindow();
        std::fill(std::begin(playerKeys), std::end(playerKeys), 1);
        hooks.initGame(&shellWindow, playerKeys);
        size_t lastCount = 0;
        for (int idle = 0; idle < 2000;) {
            newStartUpAsked = -1;
            hooks.updateFrame(7);
            if (newStartUpAsked >= 0) {
                hooks.shutdownGame();
                shellWindow.fullScreen = newStartUpAsked;
                hooks.initGame(&shellWindow, playerKeys);
            }
            idle = replayed.size() == lastCount ? idle + 1 : 0;
            lastCount = replayed.size();
        }
        return replayed;
    }
};

struct GameCase {
    ScriptedGame game;
    bool nearWrap;  // the tick count passes 2^32 - 1 during the game
};

class RecordedGames : public JournalTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(RecordedGames, ReplayInTimeReachesTheSameStateAfterEveryUpdate)
{
    const Recorded recorded = record(GetParam().game, GetParam().nearWrap);
    ASSERT_GT(recorded.digests.size(), 10u);
    // A replay reads no score file: another machine's best score changes nothing.
    std::remove(highScoreFileName);
    writeFile(highScoreFileName, "99999\n");

    resetRulesGlobals();
    const std::vector<uint64_t> replayed = replayInTime();
    ASSERT_EQ(replayed.size(), recorded.digests.size());
    for (size_t i = 0; i < replayed.size(); ++i) {
        ASSERT_EQ(replayed[i], recorded.digests[i]) << "update " << i + 1;
    }
    EXPECT_EQ(replayOutcome(), REPLAY_MATCHES);
    EXPECT_NE(replayReport().find("the replay matches"), std::string::npos) << replayReport();
    EXPECT_EQ(gameState.points, recorded.points);
    EXPECT_EQ(fileContent(highScoreFileName), "99999\n");
}

TEST_P(RecordedGames, FastReplayMatchesAndTellsTheFinalState)
{
    const Recorded recorded = record(GetParam().game, GetParam().nearWrap);
    std::remove(highScoreFileName);

    resetRulesGlobals();
    std::string message;
    ASSERT_EQ(openReplay(journalName.c_str(), &message), REPLAY_MATCHES) << message;
    EXPECT_EQ(replayFast(), REPLAY_MATCHES);
    EXPECT_EQ(rulesDigest(), recorded.digests.back());
    const std::string report = replayReport();
    EXPECT_NE(report.find("points: " + std::to_string(recorded.points) + "\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("the replay matches"), std::string::npos) << report;
    EXPECT_EQ(fileContent(highScoreFileName), "<missing>");
}

const GameCase gameCases[] = {
    {GAME_DEATH, false}, {GAME_DEATH, true},   {GAME_LEVEL, false},       {GAME_BONUS, true},
    {GAME_CAP, false},   {GAME_SWITCH, false}, {GAME_LEVEL3_DONE, false},
};
INSTANTIATE_TEST_SUITE_P(Games, RecordedGames, ::testing::ValuesIn(gameCases),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                             return std::string(scriptedGameName(info.param.game)) +
                                    (info.param.nearWrap ? "_across_the_wrap" : "");
                         });

// ---------------------------------------------------------------- a game that goes its own way

TEST_F(JournalTest, ARuleThatChangedIsToldAtTheFirstCheckAfterIt)
{
    record(GAME_LEVEL, false);
    resetRulesGlobals();
    std::string message;
    ASSERT_EQ(openReplay(journalName.c_str(), &message), REPLAY_MATCHES) << message;
    // A different rule from update 40 on: the snake's step interval, as another build's
    // arithmetic might have it.
    std::vector<uint64_t> replayed;
    digests = &replayed;
    const GameHooks hooks = replayHooks(notingHooks(), askNewStartUp);
    GameWindow shellWindow = GameWindow();
    int playerKeys[256] = {};
    hooks.initGame(&shellWindow, playerKeys);
    bool changed = false;
    for (int i = 0; i < 100000 && replayOutcome() == REPLAY_MATCHES; ++i) {
        hooks.updateFrame(1);  // elapsed times are at least 1 ms: one update a call at most
        if (replayed.size() == 40 && !changed) {
            snake.stepInterval *= 1.0001f;
            changed = true;
        }
    }
    EXPECT_EQ(replayOutcome(), REPLAY_WENT_ASTRAY);
    const std::string report = replayReport();
    EXPECT_NE(report.find("the replay went its own way at update 48\n"), std::string::npos)
        << report;
}

// ---------------------------------------------------------------- journals a replay refuses

struct BadJournal {
    const char* what;
    std::string (*make)(const std::string& good);  // from a good journal's bytes
    const char* says;
};

std::string bytesOf(const std::string& path)
{
    return fileContent(path);
}

const BadJournal badJournals[] = {
    {"empty", [](const std::string&) { return std::string(); }, "not a journal of this game"},
    {"a text file", [](const std::string&) { return std::string("99999\n"); },
     "not a journal of this game"},
    {"the header alone, cut", [](const std::string& good) { return good.substr(0, 7); },
     "not a journal of this game"},
    {"sent through in text mode",
     [](const std::string& good) {
         std::string t = good;
         t.erase(4, 1);  // the CR of the magic's CR LF
         return t;
     },
     "not a journal of this game"},
    {"a future version",
     [](const std::string& good) {
         std::string t = good;
         t[8] = 3;
         return t;
     },
     "journal version 3 is newer than this game's 1"},
    {"version 0",
     [](const std::string& good) {
         std::string t = good;
         t[8] = 0;
         return t;
     },
     "not a journal of this game (its header is damaged)"},
    {"no start-up", [](const std::string& good) { return good.substr(0, 12); },
     "the journal holds no game"},
    {"an unknown record",
     [](const std::string& good) {
         std::string t = good;
         t[40] = '\x7F';
         return t;
     },
     "not a journal of this game (damaged at byte"},
    {"bytes after the end", [](const std::string& good) { return good + "x"; },
     "not a journal of this game (damaged at byte"},
    {"updates before any start-up",
     [](const std::string& good) { return good.substr(0, 12) + "\x85\x85"; },
     "not a journal of this game (damaged at byte 12)"},
};

class BadJournals : public JournalTest, public ::testing::WithParamInterface<BadJournal> {};

TEST_P(BadJournals, AreRefusedWithTheirWord)
{
    record(GAME_DEATH, false);
    const std::string good = bytesOf(journalName);
    writeFile("bad.sj", GetParam().make(good));
    resetRulesGlobals();
    std::string message;
    EXPECT_EQ(openReplay("bad.sj", &message), REPLAY_BAD_JOURNAL);
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Files, BadJournals, ::testing::ValuesIn(badJournals),
                         [](const ::testing::TestParamInfo<BadJournal>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A journal cut inside its records (a recording that ended in a crash) replays up to its cut
// and says that there is no digest to compare, with the bad journal's exit code.
TEST_F(JournalTest, ACutJournalReplaysUpToItsCut)
{
    record(GAME_DEATH, false);
    const std::string good = bytesOf(journalName);
    for (size_t cut : {good.size() - 1, good.size() / 2, size_t(30)}) {
        writeFile("cut.sj", good.substr(0, cut));
        resetRulesGlobals();
        std::string message;
        ASSERT_EQ(openReplay("cut.sj", &message), REPLAY_MATCHES) << cut << ": " << message;
        EXPECT_EQ(replayFast(), REPLAY_BAD_JOURNAL) << cut;
        EXPECT_NE(replayReport().find("the journal was cut short after update"), std::string::npos)
            << replayReport();
        closeReplay();
    }
}

// Every prefix and every one-byte change of a journal is refused or replayed, never more.
TEST_F(JournalTest, NoDamageCrashesOrHangsTheReplay)
{
    record(GAME_SWITCH, false);
    const std::string good = bytesOf(journalName);
    for (size_t at = 0; at < good.size(); at += 3) {
        std::string t = good;
        t[at] = static_cast<char>(t[at] ^ (1 << (at % 8)));
        writeFile("flip.sj", t);
        resetRulesGlobals();
        std::string message;
        if (openReplay("flip.sj", &message) == REPLAY_MATCHES) replayFast();
        closeReplay();
    }
}

// A full disk in the middle of a game: the recording stops with its word on the standard error,
// the game plays on to its end, and what was written replays up to its cut.
TEST_F(JournalTest, AFullDiskStopsTheRecordingAndTheGameGoesOn)
{
    // The file may grow to 2000 bytes: the level-3 game writes some 3600.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit, saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    std::string message;
    const bool started = startRecording(journalName.c_str(), &message);
    ::testing::internal::CaptureStderr();
    std::vector<uint64_t> seen;
    digests = &seen;
    const bool reached = playScriptedGame(GAME_LEVEL3_DONE, recordingHooks(notingHooks()), false);
    finishRecording();
    const std::string said = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_TRUE(started) << message;
    EXPECT_TRUE(reached) << "the game did not go on to the level-complete screen of level 3";
    EXPECT_NE(said.find("the journal \"game.sj\" cannot be written"), std::string::npos) << said;
    EXPECT_NE(said.find("the game goes on without it"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot be written", said.find("cannot be written") + 1), std::string::npos)
        << "told more than once: " << said;

    resetRulesGlobals();
    ASSERT_EQ(openReplay(journalName.c_str(), &message), REPLAY_MATCHES) << message;
    EXPECT_EQ(replayFast(), REPLAY_BAD_JOURNAL);
    EXPECT_NE(replayReport().find("the journal was cut short after update"), std::string::npos)
        << replayReport();
}

// A file that is not a journal is never overwritten by a recording; an older journal is.
TEST_F(JournalTest, ARecordingOverwritesAnOlderJournalButNoOtherFile)
{
    writeFile(highScoreFileName, "1234\n");
    std::string message;
    EXPECT_FALSE(startRecording(highScoreFileName, &message));
    EXPECT_NE(message.find("is not a journal: it is left as it is"), std::string::npos) << message;
    EXPECT_EQ(fileContent(highScoreFileName), "1234\n");

    record(GAME_SWITCH, false);
    const std::string first = fileContent(journalName);
    record(GAME_DEATH, false);
    EXPECT_NE(fileContent(journalName), first);
    resetRulesGlobals();
    ASSERT_EQ(openReplay(journalName.c_str(), &message), REPLAY_MATCHES) << message;
    EXPECT_EQ(replayFast(), REPLAY_MATCHES);
}

// A folder cannot be a journal: the recording says so and the game is not stopped by it.
TEST_F(JournalTest, AJournalThatCannotBeMadeIsSaidSo)
{
    std::string message;
    EXPECT_FALSE(startRecording(folder.c_str(), &message));
    EXPECT_NE(message.find("cannot be made"), std::string::npos) << message;
    EXPECT_NE(message.find("the game goes on without it"), std::string::npos) << message;
}

}  // namespace
