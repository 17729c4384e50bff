// SPDX-License-Identifier: MIT
// scripted_games.h: whole games played on the rules alone through the calls the shell's loop
// makes, by small bots - for the journal's tests and for journals that take the real program
// to deep states without a player.
#pragma once

#include "game/game_state.h"

#include <functional>

// The hooks of a game on the rules alone: startRulesAlone, updateFrame, nothing to draw or shut.
GameHooks rulesHooks();

// The games of the table.
enum ScriptedGame {
    GAME_DEATH,        // Easy, straight into the top border; continue; die again; new game
    GAME_LEVEL,        // Normal, apples sought until level 1 is complete, then the next level
    GAME_BONUS,        // Normal, the bonus apple sought until it is eaten
    GAME_CAP,          // Expert, along a closed path until the snake is at its 100 segments
    GAME_SWITCH,       // a few steps, a screen-mode switch's new start-up, pause and F1
    GAME_LEVEL3_DONE,  // Normal, apples sought until the level-complete screen of level 3
};

// The name of a game ("death", "level", "bonus", "cap", "switch", "level3"), and back; -1 when
// no game has that name.
const char* scriptedGameName(ScriptedGame game);
int scriptedGameByName(const char* name);

// Plays the game through `hooks` as the shell's loop calls them: initGame with a cleared key
// table on a window record (again after a screen-mode switch), then updateFrame with the
// elapsed time, the tick count that the platform doubles serve moving along (with a little
// jitter, and past the 32-bit wrap when `nearWrap`). The bot sets the keys from what it sees
// of the state before every update. True when the game reached what it is for (the death, the
// level, the bonus apple eaten, two apples eaten at the cap, the quit, the level-complete
// screen of level 3).
bool playScriptedGame(ScriptedGame game, const GameHooks& hooks, bool nearWrap);
