// SPDX-License-Identifier: MIT
// journal_writer.cpp: writes a scripted game as a journal - `journal_writer GAME FILE` - so
// that a test can take the real program to a deep state by replaying it.
#include "game/journal.h"
#include "scripted_games.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const int game = argc == 3 ? scriptedGameByName(argv[1]) : -1;
    if (game < 0) {
        std::fprintf(stderr, "usage: journal_writer death|level|bonus|cap|switch|level3 FILE\n");
        return 2;
    }
    std::string message;
    if (!startRecording(argv[2], &message)) {
        std::fprintf(stderr, "journal_writer: %s\n", message.c_str());
        return 1;
    }
    const GameHooks recorded = recordingHooks(rulesHooks());
    const bool reached = playScriptedGame(static_cast<ScriptedGame>(game), recorded, false);
    finishRecording();
    if (!reached) {
        std::fprintf(stderr, "journal_writer: the bot did not reach what \"%s\" is for\n", argv[1]);
        return 1;
    }
    std::printf("points: %d\nlevel: %d\napples: %d of %d\nsnakes: %d\nlength: %d\n",
                gameState.points, gameState.level, gameState.applesEaten, gameState.applesNeeded,
                gameState.snakes, snake.length);
    return 0;
}
