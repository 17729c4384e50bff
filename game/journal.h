// SPDX-License-Identifier: MIT
// journal.h: a journal of play - what the rules read, recorded as the game goes, and served back
// so that the same game runs again, here or on the other system.
//
// The rules read the key table, the elapsed time the loop hands updateFrame, the tick count and
// the score file's number at a start-up (hostServices, game/game_state.h), and nothing else; the
// generator is seeded from the tick count. The journal takes them where the shell hands them to
// the game: recordingHooks wraps the game's hooks and hostServices, writes a start-up record for
// every initGame (a screen-mode switch makes a new one) and an update record for every
// updateFrame, with the key table's changes since the previous update and the tick counts read.
// A replay serves the same from the file: replayHooks for a game in its window, in real time,
// replayFast for the updates alone, without window or waiting. The format is written down in
// docs/JOURNAL.md; it is the same on both systems, byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"

// The journal's format version this game writes and the newest it reads.
enum { JOURNAL_VERSION = 1 };

// A check record (the state's digest, cut to 32 bits) follows every this many updates.
enum { JOURNAL_CHECK_EVERY = 16 };

// What a replay's end says, in the exit code of the program that ran it.
enum {
    REPLAY_MATCHES = 0,      // the replay reached the journal's end with its digest
    REPLAY_WENT_ASTRAY = 1,  // a check or the final digest differed
    REPLAY_BAD_JOURNAL = 2,  // not a journal of this game, too new, damaged or cut short
};

// The digest of the rules' state: FNV-1a (64 bits) over the fixed little-endian layout that
// docs/JOURNAL.md gives - the game state, the snake's live segments, the clocks, the FPS
// counter, the high score and the generator's state.
uint64_t rulesDigest();

// ---------------------------------------------------------------- recording

// Creates the journal at `path` (an older journal there is replaced) and writes its header;
// false with `message` set when the file cannot be made, or when a file that is not a journal
// stands there (it is left as it is). The game then runs without a journal.
bool startRecording(const char* path, std::string* message);

// The game's hooks with the journal around them: every start-up and update is recorded while
// the journal can be written. The shell runs these as it runs the game's own.
GameHooks recordingHooks(const GameHooks& game);

// Writes the end record (the update count and the state's digest) and closes the journal.
void finishRecording();

// ---------------------------------------------------------------- replaying

// Reads the journal at `path` whole and checks every record; REPLAY_MATCHES (0) when it can be
// replayed, else REPLAY_BAD_JOURNAL with `message` saying why ("not a journal of this game",
// "journal version 3 is newer than this game's 1", where it is damaged). A journal cut short
// after whole records (a recording that ended in a crash) can be replayed up to its cut.
int openReplay(const char* path, std::string* message);

// The full-screen answer of the journal's first start-up: the window the replay opens first.
int replayFirstFullScreen();

// Runs the opened journal's updates on the rules alone, without window or waiting, and ends
// with the report (replayReport). The score file is read by no one and written by no one.
int replayFast();

// The game's hooks served from the opened journal in real time: the game's start-ups and
// updates take the journal's seeds, scores, times and keys, never the player's. When the
// journal's next record is a new start-up (the recorded game switched its screen mode),
// `newStartUp` is called with its full-screen value; the shell is then to re-create the window.
GameHooks replayHooks(const GameHooks& game, void (*newStartUp)(int fullScreen));

// How the replay stands: REPLAY_MATCHES while nothing differed (and, once the journal's end is
// reached, its digest matched), REPLAY_WENT_ASTRAY, or REPLAY_BAD_JOURNAL for a journal that
// was cut short before its end record.
int replayOutcome();

// The final state and the outcome, in lines: points, level, apples, snakes, best score, the
// updates replayed, the digest, and "the replay matches" or "the replay went its own way at
// update N" (or why there was nothing to compare).
std::string replayReport();

// Forgets the opened journal (tests open several in one process).
void closeReplay();

// ---------------------------------------------------------------- the program's run

// WinMain's run with the command line's options (shell/command_line.h): without options the
// game's own run (runGame); --help and --version tell and end; --record wraps the hooks in the
// recorder; --replay plays a journal in the window, --replay --fast without one. The result is
// the process exit code.
int runGameAsAsked(HINSTANCE instance, const GameHooks& hooks, const char* commandLine);
