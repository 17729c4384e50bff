// SPDX-License-Identifier: MIT
// rules_harness.h: the rules run without a shell - a reset of every rules global, the snake
// layouts and a scratch folder, shared by the rules tests, the fuzz targets and the benchmarks.
// The platform calls the rules make are in platform_doubles.h, a library of their own.
#pragma once

#include "game/game_state.h"

#include <string>

// Every global the rules define, in one list. A global added to the rules belongs here; the
// rules tests compare this list with the game library's symbols.
#define RULES_GLOBALS(X) \
    X(gameState)         \
    X(hostWindow)        \
    X(hostKeys)          \
    X(bonusClock)        \
    X(bonusShownClock)   \
    X(snake)             \
    X(moveClock)         \
    X(fpsFrames)         \
    X(fpsLastTime)       \
    X(fpsValue)          \
    X(highScore)         \
    X(hostServices)

// The names of RULES_GLOBALS, and how many there are.
extern const char* const rulesGlobalNames[];
extern const int rulesGlobalCount;

// Every global of the list back to zero, as at program start, and the generator back to its
// first state (seed 1). The quadrics the rules hold are given back first.
void resetRulesGlobals();

// ---------------------------------------------------------------- snake layouts

// The cells inside the border, 23 x 23, in a serpentine order from the lower left corner: row
// y = -5.5 from x = -6.5 to the right, the next row back to the left, and so on upwards.
// Neighbours in the order are neighbours on the grid, so any run of it is a snake the rules
// could have made.
enum { SERPENTINE_CELLS = 23 * 23 };
Vec3 serpentineCell(int index);

// The snake along the serpentine: the tail on cell `first`, the head on cell first + length,
// leading. `length` body segments.
void layOutSnakeOnSerpentine(int first, int length);

// The head at (x, y) and `length` segments on a straight line going down from it.
void layOutSnakeDown(float x, float y, int length);

// ---------------------------------------------------------------- scratch folder

// A new empty folder of the program's own (in /dev/shm when it can, else /tmp) that can be
// made the working directory, where "Highscore.hsc" lands, and left again.
class ScratchFolder {
public:
    // Makes the folder; false with errno set when it cannot.
    bool make();
    // Makes it the working directory, keeping the previous one; false when it cannot.
    bool enter();
    // Goes back to the working directory enter found; false when it cannot.
    bool leave();
    // Removes the folder and all in it, made writable first.
    void remove();
    const std::string& path() const { return folder; }

private:
    std::string folder;
    int previous = -1;
};
