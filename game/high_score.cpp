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
// (a directory, no permission), not a regular file or holds no number that fits.
void loadHighScore()
{
    FILE* file = openScoreForReading(highScoreFileName);
    if (file == nullptr) {
        return;
    }
    int value = 0;
    if (readNumber(file, &value)) {
        highScore = value;
    }
    std::fclose(file);
}

// Writes, flushes and syncs; the fresh file and the in-place write alike.
bool writeScore(FILE* file)
{
    bool written = std::fprintf(file, "%d\n", highScore) > 0;
    written = written && std::fflush(file) == 0;
    return written && syncFile(file);
}

// Writes highScore as "%d\n" in text mode without ever losing more than a plain "w" open
// would. First the leftovers of earlier saves that were cut short go. What the plain write
// cannot change or could hang on (a directory, a file the player may not write, a pipe) stays
// as it is. Where a fresh file would not be what the plain write reaches (a link, which the
// kernel follows; a second name; an ACL entry), the file is written in place. Otherwise the
// new content goes to a fresh file that replaces the old one only when whole and synced; when
// the disk refuses it (full, over quota, a failed write or sync) the old number stays whole,
// and where the fresh file cannot be like the old one or take its place (another owner, a
// refused mode, a read-only folder, a busy file) the file is written in place. A failed save
// is silent.
void saveHighScore()
{
    removeLeftovers(highScoreFileName);
    SaveTarget target;
    findSaveTarget(highScoreFileName, &target);
    if (target.kind == TARGET_UNWRITABLE) return;
    if (target.kind == TARGET_IN_PLACE || replaceWithFreshFile(target) == REPLACE_IN_PLACE) {
        writeInPlace(target);
    }
}
