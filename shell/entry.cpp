// SPDX-License-Identifier: MIT
// entry.cpp: the program's entry - hands the game's four hooks to the shell's run.
#include "game/game_state.h"
#include "render/render.h"
#include "shell/game_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const GameHooks hooks = {initGame, updateFrame, drawFrame, shutdownGame};
    return runGame(instance, hooks);
}
