// SPDX-License-Identifier: MIT
// rules_harness.cpp: the reset of the rules' globals, the snake layouts and the scratch folder.
#include "rules_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Each name in RULES_GLOBALS is turned into a string literal with a trailing comma, so the array
// holds the names in the list's order.
#define RULES_GLOBAL_NAME(global) #global,
const char* const rulesGlobalNames[] = {RULES_GLOBALS(RULES_GLOBAL_NAME)};
#undef RULES_GLOBAL_NAME
// The element count of the array, which is the number of entries in RULES_GLOBALS.
const int rulesGlobalCount = sizeof rulesGlobalNames / sizeof rulesGlobalNames[0];

void resetRulesGlobals()
{
    // Plain client memory: no rendering context is needed to give them back.
    if (gameState.appleSphere) {
        // Freed before the reset below, because the reset zeroes these pointers and the quadrics
        // could no longer be reached.
        gluDeleteQuadric(gameState.appleSphere);
    }
    if (snake.sphere) {
        gluDeleteQuadric(snake.sphere);
    }
// Each global gets a value-initialized object of its own type.
#define RULES_GLOBAL_RESET(global) global = decltype(global)();
    RULES_GLOBALS(RULES_GLOBAL_RESET)
#undef RULES_GLOBAL_RESET
    gameSrand(1);
}

// Index 24 gives row 1 and column 1. Odd rows run leftwards, so x = 4.5 - 0.5 = 4.0 and y = -5.0.
// Index 23 (x = 4.5) sits just above index 22, the end of row 0.
Vec3 serpentineCell(int index)
{
    const int perRow = 23;
    const int row = index / perRow;
    const int column = index % perRow;
    const float x = row % 2 == 0 ? -6.5f + 0.5f * static_cast<float>(column)
                                 : 4.5f - 0.5f * static_cast<float>(column);
    return Vec3{x, -5.5f + 0.5f * static_cast<float>(row), 0.0f};
}

void layOutSnakeOnSerpentine(int first, int length)
{
    // With first = 0 and length = 3, the head is on cell 3 and body[0..2] are on cells 2, 1 and 0,
    // so body[0] is next to the head.
    snake.head = serpentineCell(first + length);
    for (int i = 0; i < length; ++i) {
        snake.body[i] = serpentineCell(first + length - 1 - i);
    }
    snake.length = length;
}

void layOutSnakeDown(float x, float y, int length)
{
    snake.head = Vec3{x, y, 0.0f};
    for (int i = 0; i < length; ++i) {
        // Segment i lies i + 1 half-cell steps below the head.
        snake.body[i] = Vec3{x, y - 0.5f * static_cast<float>(i + 1), 0.0f};
    }
    snake.length = length;
}

bool ScratchFolder::make()
{
    const char* const patterns[] = {"/dev/shm/snake_rules_XXXXXX", "/tmp/snake_rules_XXXXXX"};
    for (const char* pattern : patterns) {
        std::string name = pattern;
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable buffer. /dev/shm is tried
        // first and /tmp only when that fails.
        if (mkdtemp(&name[0]) != nullptr) {
            folder = name;
            return true;
        }
    }
    return false;
}

bool ScratchFolder::enter()
{
    // A descriptor of the old directory lets leave return there with fchdir. When open fails,
    // chdir is never tried.
    previous = open(".", O_RDONLY | O_DIRECTORY);
    return previous >= 0 && chdir(folder.c_str()) == 0;
}

bool ScratchFolder::leave()
{
    // The descriptor is closed and reset in every case, so a second leave returns false.
    const bool back = previous >= 0 && fchdir(previous) == 0;
    if (previous >= 0) {
        close(previous);
    }
    previous = -1;
    return back;
}

void ScratchFolder::remove()
{
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    // Owner permissions are added so that remove_all can enter folders a test made unreadable. The
    // error_code overloads keep failures from throwing.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
    // With the name cleared, a second remove does nothing.
    folder.clear();
}
