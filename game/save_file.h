// SPDX-License-Identifier: MIT
// save_file.h: the file calls beneath the high-score file, one body per system.
//
// saveHighScore (high_score.cpp) holds the rule: find what stands at "Highscore.hsc", replace
// it with a fresh, whole file where that keeps everything the plain fopen("w") would keep, and
// otherwise write it in place as the plain write does. The calls that carry it out are
// save_file_posix.cpp on Linux and save_file_windows.cpp on Windows; the build takes one.
#pragma once

#include <cstdio>
#include <string>

#ifdef _WIN32
using SavePath = std::wstring;  // Windows stores any name only in wide characters
#else
using SavePath = std::string;
#endif

// What stands at the score file's name.
enum SaveTargetKind {
    TARGET_ABSENT,       // nothing yet: a fresh file is made there
    TARGET_REPLACEABLE,  // an ordinary file the player may write; a fresh one may replace it
    TARGET_IN_PLACE,     // a fresh file would not reach or not be what stands there: a link
                         // (the kernel follows it), a second name, an ACL entry of its own
    TARGET_UNWRITABLE,   // left as it is: a directory, a pipe or device (opening it could
                         // block), a file the player may not write
};

// How an attempt to put a fresh file in the target's place ended.
enum ReplaceResult {
    REPLACE_DONE,      // the fresh file holds the score under the name
    REPLACE_KEPT_OLD,  // the disk refused the content (full or over quota when the fresh file
                       // was made, a short write, a failed flush, sync or close): the old file
                       // is whole, the fresh one removed
    REPLACE_IN_PLACE,  // no fresh file like the old one could be made or take its place
                       // (another owner, a refused mode, a read-only folder, a busy file);
                       // removed: the file is to be written in place
};

// The name and what the fresh file takes over from the file there.
struct SaveTarget {
    SavePath path;        // the file written (Windows: through any symbolic links)
    SaveTargetKind kind;  // what stands there
#ifdef _WIN32
    unsigned long attributes;  // the old file's attributes
#else
    unsigned int mode;   // the old file's permission bits
    unsigned int owner;  // the old file's user
    unsigned int group;  // the old file's group
#endif
};

// Opens the file for reading in text mode; null when it is missing, unreadable or not a
// regular file (a pipe or device would block the start-up).
FILE* openScoreForReading(const char* name);

// Removes what earlier saves left of their fresh files (killed between making one and the
// rename): only files of the fresh files' own names, owned by the player.
void removeLeftovers(const char* name);

// Tells what stands at the name.
void findSaveTarget(const char* name, SaveTarget* target);

// Writes highScore to a fresh file beside the target, synced, and renames it over the target.
ReplaceResult replaceWithFreshFile(const SaveTarget& target);

// The plain write: the target is opened with "w" (emptied or made) and highScore written;
// anything but a regular file found there is left alone.
void writeInPlace(const SaveTarget& target);

// Shared by both systems (high_score.cpp): writes "%d\n" of highScore into an open text-mode
// file, flushes and syncs it; true when every step succeeded. The caller closes the file.
bool writeScore(FILE* file);
