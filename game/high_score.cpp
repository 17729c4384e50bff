// SPDX-License-Identifier: MIT
// high_score.cpp: the best score and its one-number file "Highscore.hsc".
#include <cctype>
#include <climits>
#include <cstdio>

#include "game/game_state.h"
#include "game/save_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

int highScore;
const char highScoreFileName[] = "Highscore.hsc";

namespace {

// Reads a number the way "%d\n" does: white space, an optional sign, at least one digit.
// Returns 0 when there is no number, when it does not fit in an int, or on a read error.
int readNumber(FILE* file, int* value)
{
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) {
        c = std::fgetc(file);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = (c == '-');
        c = std::fgetc(file);
    }
    // Accumulated as a magnitude; INT_MIN's magnitude is one more than INT_MAX.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    int digits = 0;
    while (c != EOF && std::isdigit(c)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return 0;
        }
        ++digits;
        c = std::fgetc(file);
    }
    if (digits == 0 || std::ferror(file)) {
        return 0;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return 1;
}

// Pushes the file's content to the disk before it takes the file's place.
bool syncFile(FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

// Replaces highScore with the file's number; keeps it when the file is missing, unreadable
// (a directory, no permission) or holds no number that fits.
void loadHighScore()
{
    FILE* file = std::fopen(highScoreFileName, "r");
    if (file == nullptr) {
        return;
    }
    int value = 0;
    if (readNumber(file, &value)) {
        highScore = value;
    }
    std::fclose(file);
}

// Writes, flushes, syncs and closes; the fresh file and the in-place write alike.
bool writeScore(FILE* file)
{
    bool written = std::fprintf(file, "%d\n", highScore) > 0;
    written = written && std::fflush(file) == 0;
    written = written && syncFile(file);
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Writes highScore as "%d\n" in text mode without ever losing more than a plain "w" open
// would. What the plain write cannot change (a directory, a file the player may not write)
// stays as it is. Otherwise the new content goes to a fresh file beside the real one and
// replaces it only when whole and synced, so a crash or a full disk leaves the old number.
// Where a fresh file would lose what the plain write keeps (a second name, an ACL entry, the
// owner), where none can be made (a read-only folder) or where it may not take the old one's
// place (a bind mount, a file held open by another program, a refused delete), the file is
// written in place, as the plain write does. A failed save is silent and leaves no file of its
// own behind.
void saveHighScore()
{
    SaveTarget target;
    if (!findSaveTarget(highScoreFileName, &target)) return;
    switch (target.kind) {
    case TARGET_UNWRITABLE: return;
    case TARGET_IN_PLACE: writeInPlace(target); return;
    case TARGET_ABSENT:
    case TARGET_REPLACEABLE: break;
    }
    switch (replaceWithFreshFile(target)) {
    case REPLACE_DONE:
    case REPLACE_NOT_WRITTEN:  // the disk refused the content: the old number stays whole
        return;
    case REPLACE_NO_FRESH_FILE:
    case REPLACE_REFUSED: writeInPlace(target); return;
    }
}
