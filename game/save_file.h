// SPDX-License-Identifier: MIT
// save_file.h: the file calls beneath the high-score save, one body per system.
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

// What stands at the real location of the score file.
enum SaveTargetKind {
    TARGET_ABSENT,       // nothing yet: a fresh file is made there
    TARGET_REPLACEABLE,  // an ordinary file the player may write; a fresh one may replace it
    TARGET_IN_PLACE,     // writable, but a fresh file would lose what it carries beyond its
                         // content (a second name, an ACL entry; a device has nothing to replace)
    TARGET_UNWRITABLE,   // a directory, a read-only file, one the player may not write: kept
};

// How an attempt to put a fresh file in the target's place ended.
enum ReplaceResult {
    REPLACE_DONE,           // the fresh file holds the score under the real name
    REPLACE_NO_FRESH_FILE,  // none could be made beside it, or none like it (another owner)
    REPLACE_NOT_WRITTEN,    // the fresh file could not be written whole (a full disk); removed
    REPLACE_REFUSED,        // written whole but refused the old one's place (busy, shared,
                            // undeletable); removed
};

// The real location and what the fresh file takes over from the file there.
struct SaveTarget {
    SavePath path;        // the real file, through any symbolic links
    SaveTargetKind kind;  // what stands there
#ifdef _WIN32
    unsigned long attributes;  // the old file's attributes
#else
    unsigned int mode;   // the old file's permission bits
    unsigned int owner;  // the old file's user
    unsigned int group;  // the old file's group
#endif
};

// Resolves the file's name to its real location and tells what stands there; false when the
// name cannot be resolved (a loop of symbolic links).
bool findSaveTarget(const char* name, SaveTarget* target);

// Writes highScore to a fresh file beside the target, synced, and renames it over the target.
ReplaceResult replaceWithFreshFile(const SaveTarget& target);

// The plain write: the target is opened with "w" (emptied or made) and highScore written.
void writeInPlace(const SaveTarget& target);

// Shared by both systems (high_score.cpp): writes "%d\n" of highScore into an open text-mode
// file, flushes, syncs and closes it; true when every step succeeded.
bool writeScore(FILE* file);
