// SPDX-License-Identifier: MIT
// entry.cpp: the program's entry - hands the game's four hooks and the command line to the run.
#include "game/game_state.h"
#include "game/journal.h"
#include "render/render.h"
#include "shell/game_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const GameHooks hooks = {initGame, updateFrame, drawFrame, shutdownGame};
    return runGameAsAsked(instance, hooks, commandLine);
}
