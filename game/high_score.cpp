// SPDX-License-Identifier: MIT
// high_score.cpp: the best score and its one-number file "Highscore.hsc".
#include <cctype>
#include <climits>
#include <cstdio>

#include "game/game_state.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

int highScore;
const char highScoreFileName[] = "Highscore.hsc";

// Reads a number the way "%d\n" does: white space, an optional sign, at least one digit.
// Returns 0 when there is no number, when it does not fit in an int, or on a read error.
static int readNumber(FILE* file, int* value)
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

// Pushes the file's content to the disk before it takes the file's place.
static bool syncFile(FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Writes "%d\n" into an open text-mode file, flushes and syncs it, and closes it; true when
// every step succeeded.
static bool writeScore(FILE* file)
{
    bool written = std::fprintf(file, "%d\n", highScore) > 0;
    written = written && std::fflush(file) == 0;
    written = written && syncFile(file);
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

// The last resort when no new file can be made beside the old one (a folder the player may
// not write): the old file is emptied and written in place, as a plain "w" open does.
static void overwriteInPlace(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file != nullptr) {
        writeScore(file);
    }
}

#ifdef _WIN32

// The file a path finally names, through any symbolic links; the path itself when it names
// nothing yet.
static std::string realLocation(const char* path)
{
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    char finalPath[MAX_PATH * 2];
    const DWORD length =
        GetFinalPathNameByHandleA(handle, finalPath, sizeof finalPath, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= sizeof finalPath) {
        return path;
    }
    return finalPath;
}

static std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return ".";
    }
    return path.substr(0, slash + 1);
}

// Writes highScore as "%d\n" in text mode without ever losing more than a plain "w" open
// would: the new content goes to a fresh file in the same folder and replaces the old one only
// when complete. A read-only file, a directory or a file the player may not write stays as it
// is; a failed save is silent and leaves no file of its own behind.
void saveHighScore()
{
    const std::string target = realLocation(highScoreFileName);
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            return;
        }
        // Opening for writing tells whether the player may write it, without changing it.
        HANDLE probe = CreateFileA(target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (probe == INVALID_HANDLE_VALUE) {
            return;
        }
        CloseHandle(probe);
    }

    char temporary[MAX_PATH * 2];
    if (GetTempFileNameA(folderOf(target).c_str(), "hsc", 0, temporary) == 0) {
        if (exists) {
            overwriteInPlace(target);
        }
        return;
    }
    FILE* file = std::fopen(temporary, "w");
    if (file == nullptr || !writeScore(file)) {
        DeleteFileA(temporary);
        return;
    }
    if (exists) {
        // The old file's hidden, system and archive marks go with the new content.
        SetFileAttributesA(temporary, attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_ARCHIVE));
    }
    if (!MoveFileExA(temporary, target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
    }
}

#else

// The file a path finally names, following symbolic links one by one (a link's relative
// target counts from the link's own folder). A path that names nothing (yet), also through a
// dangling link, is where a plain "w" open would create the file. Empty after too many links.
static std::string realLocation(const char* path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            return std::string();
        }
        const std::string next(link.data(), static_cast<size_t>(length));
        const size_t slash = current.find_last_of('/');
        if (next[0] == '/' || slash == std::string::npos) {
            current = next;
        } else {
            current = current.substr(0, slash + 1) + next;
        }
    }
    return std::string();
}

static std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable: the folder's new entry goes to the disk too.
static void syncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Writes highScore as "%d\n" in text mode without ever losing more than a plain "w" open
// would: the new content goes to a fresh file beside the real file (through a symbolic link,
// which stays a link), with the old file's permission bits and owner, and replaces it only
// when complete and synced. A file the player may not write or a directory stays as it is; a
// failed save is silent and leaves no file of its own behind.
void saveHighScore()
{
    const std::string target = realLocation(highScoreFileName);
    if (target.empty()) {
        return;
    }
    struct stat info;
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe is written in place; there is nothing to replace.
            overwriteInPlace(target);
            return;
        }
    }

    const std::string folder = folderOf(target);
    std::string temporaryName = target + ".XXXXXX";
    const int descriptor = mkostemp(&temporaryName[0], O_CLOEXEC);
    if (descriptor < 0) {
        if (exists) {
            overwriteInPlace(target);
        }
        return;
    }
    // The new file gets the old one's owner (owner first: a change of owner may clear the
    // set-id bits) and permission bits, or for a new file the mode a plain "w" open creates
    // it with: 0666 less the umask.
    bool prepared;
    bool sameOwner = true;
    if (exists) {
        struct stat made;
        if (fchown(descriptor, info.st_uid, info.st_gid) != 0) {
            // Only root may give a file away; the check below tells whether it mattered.
        }
        sameOwner = fstat(descriptor, &made) == 0 && made.st_uid == info.st_uid &&
                    made.st_gid == info.st_gid;
        prepared = fchmod(descriptor, info.st_mode & 07777) == 0;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        prepared = fchmod(descriptor, 0666 & ~mask) == 0;
    }
    FILE* file = prepared && sameOwner ? fdopen(descriptor, "w") : nullptr;
    if (file == nullptr) {
        close(descriptor);
        unlink(temporaryName.c_str());
        // Somebody else's file that the player may write (through its group, say) keeps its
        // owner only when written in place.
        if (prepared && !sameOwner) {
            overwriteInPlace(target);
        }
        return;
    }
    if (!writeScore(file) || std::rename(temporaryName.c_str(), target.c_str()) != 0) {
        unlink(temporaryName.c_str());
        return;
    }
    syncFolder(folder);
}

#endif
