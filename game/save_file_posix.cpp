// SPDX-License-Identifier: MIT
// save_file_posix.cpp: the high-score file's calls on Linux (and other POSIX systems).
#include "game/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A fresh file's name: the score file's, this tag and six letters or digits. Only names of
// this form are ever taken for leftovers of an earlier save.
const char freshTag[] = ".saving-";
const int freshLetters = 6;
const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The save works in the working folder, where the score file lies.
const char folder[] = ".";

// A name for a fresh file that is unlikely to be taken; never from the game's own random
// generator, whose sequence the apples follow.
std::string freshName(const char* name)
{
    static unsigned long long counter = 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                             (static_cast<unsigned long long>(getpid()) << 40) ^ ++counter;
    std::string fresh = std::string(name) + freshTag;
    for (int i = 0; i < freshLetters; ++i) {
        mix = (mix ^ (mix >> 31)) * 0x9E3779B97F4A7C15ull;  // spreads every bit over all
        fresh += letters[(mix >> 33) % (sizeof letters - 1)];
    }
    return fresh;
}

// True for a name freshName could have made for `name`.
bool isFreshName(const char* entry, const char* name)
{
    const size_t stem = std::strlen(name) + sizeof freshTag - 1;
    if (std::strncmp(entry, name, std::strlen(name)) != 0 ||
        std::strncmp(entry + std::strlen(name), freshTag, sizeof freshTag - 1) != 0 ||
        std::strlen(entry) != stem + freshLetters) {
        return false;
    }
    return std::strspn(entry + stem, letters) == static_cast<size_t>(freshLetters);
}

bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// A descriptor opened without blocking (a pipe, a device) is kept only when it is a regular
// file, then made blocking again for the stream; otherwise closed. False when closed or -1.
bool keepRegular(int descriptor)
{
    struct stat info;
    if (descriptor < 0) return false;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return false;
    }
    return true;
}

// Creates the fresh file with the mode a plain create gives (0666 through the kernel, so
// that the umask or the folder's default ACL apply). Unnamed where the file system offers it
// (`name` stays empty): a kill then leaves nothing behind. Elsewhere under a fresh name.
// -1 with errno when none could be made.
int openFreshFile(const char* name, std::string* fresh)
{
    const int unnamed = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0 || diskFull(errno)) return unnamed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fresh = freshName(name);
        const int named =
            open(fresh->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (named >= 0 || errno != EEXIST) return named;
    }
    return -1;
}

// Gives an unnamed fresh file a fresh name, once its content is whole; 0 or the error.
int nameFreshFile(int descriptor, const char* name, std::string* fresh)
{
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fresh = freshName(name);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fresh->c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    fresh->clear();
    return error;
}

// Makes a fresh file like the old one: its owner (first: a change of owner may clear the
// set-id bits), no ACL entry inherited from the folder (the old file has none, else it is
// written in place), its permission bits. False when it cannot be (only root may give a file
// away; a file system may refuse modes).
bool likeTheOld(int descriptor, const SaveTarget& target)
{
    if (target.kind == TARGET_ABSENT) return true;
    if (fchown(descriptor, target.owner, target.group) != 0) {
        // The check below tells whether it mattered.
    }
    struct stat made;
    if (fstat(descriptor, &made) != 0 || made.st_uid != target.owner ||
        made.st_gid != target.group) {
        return false;
    }
    if (fremovexattr(descriptor, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        return false;
    }
    return fchmod(descriptor, target.mode) == 0;
}

// Makes the rename itself durable: the folder's new entry goes to the disk too.
void syncFolder()
{
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

// Opened without blocking and then checked: a pipe or a device named "Highscore.hsc" (or a
// link to one) is closed at once, never read.
FILE* openScoreForReading(const char* name)
{
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!keepRegular(descriptor)) return nullptr;
    FILE* file = fdopen(descriptor, "r");
    if (file == nullptr) close(descriptor);
    return file;
}

// Only in the working folder, where the fresh files are made.
void removeLeftovers(const char* name)
{
    DIR* entries = opendir(folder);
    if (entries == nullptr) return;
    while (const dirent* entry = readdir(entries)) {
        struct stat info;
        if (isFreshName(entry->d_name, name) &&
            fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid()) {
            unlinkat(dirfd(entries), entry->d_name, 0);
        }
    }
    closedir(entries);
}

// The name itself, never what a link points at: a link is written in place through the
// kernel, which refuses what it refuses a plain open (a link planted by another user in a
// shared sticky folder). A directory, a pipe or device, or a file the player may not write
// (faccessat also says no on a read-only file system) is left alone; a file with a second
// name or with ACL entries is written in place.
void findSaveTarget(const char* name, SaveTarget* target)
{
    target->path = name;
    struct stat info;
    if (lstat(name, &info) != 0) {
        target->kind = TARGET_ABSENT;
        return;
    }
    target->mode = info.st_mode & 07777;
    target->owner = info.st_uid;
    target->group = info.st_gid;
    if (S_ISLNK(info.st_mode)) {
        target->kind = TARGET_IN_PLACE;
    } else if (!S_ISREG(info.st_mode) || faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
        target->kind = TARGET_UNWRITABLE;
    } else if (info.st_nlink > 1 || getxattr(name, "system.posix_acl_access", nullptr, 0) > 0) {
        target->kind = TARGET_IN_PLACE;
    } else {
        target->kind = TARGET_REPLACEABLE;
    }
}

// The fresh file is written, flushed and synced, named if it was made unnamed, renamed over
// the score file, and the folder synced.
ReplaceResult replaceWithFreshFile(const SaveTarget& target)
{
    const char* name = target.path.c_str();
    std::string fresh;
    const int descriptor = openFreshFile(name, &fresh);
    if (descriptor < 0) return diskFull(errno) ? REPLACE_KEPT_OLD : REPLACE_IN_PLACE;
    FILE* file = likeTheOld(descriptor, target) ? fdopen(descriptor, "w") : nullptr;
    if (file == nullptr) {
        close(descriptor);
        if (!fresh.empty()) unlink(fresh.c_str());
        return REPLACE_IN_PLACE;
    }
    const bool written = writeScore(file);
    const int naming = written && fresh.empty() ? nameFreshFile(descriptor, name, &fresh) : 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || naming != 0 || !closed) {
        if (!fresh.empty()) unlink(fresh.c_str());
        return !written || !closed || diskFull(naming) ? REPLACE_KEPT_OLD : REPLACE_IN_PLACE;
    }
    if (std::rename(fresh.c_str(), name) != 0) {
        unlink(fresh.c_str());
        return REPLACE_IN_PLACE;
    }
    syncFolder();
    return REPLACE_DONE;
}

// open(O_CREAT | O_TRUNC) as fopen("w") does, but without blocking, so that a pipe or device
// found there (also through a link) is closed again unwritten.
void writeInPlace(const SaveTarget& target)
{
    const int descriptor =
        open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
             0666);
    if (!keepRegular(descriptor)) return;
    FILE* file = fdopen(descriptor, "w");
    if (file == nullptr) {
        close(descriptor);
        return;
    }
    writeScore(file);
    std::fclose(file);
}
