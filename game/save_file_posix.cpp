// SPDX-License-Identifier: MIT
// save_file_posix.cpp: the high-score save's file calls on Linux (and other POSIX systems).
#include "game/save_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The file a path finally names, following symbolic links one by one (a link's relative
// target counts from the link's own folder). A path that names nothing (yet), also through a
// dangling link, is where a plain "w" open would create the file. Empty after too many links.
std::string realLocation(const char* path)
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

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when the file carries an access ACL beyond its permission bits (the kernel keeps one
// only then); a fresh file would not have it.
bool hasAclEntries(const std::string& path)
{
    return getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

// The mode a plain "w" open creates a file with: 0666 less the umask. The umask is read from
// the kernel's status of this process, never set: setting it, even for a moment, would change
// the mode of a file another thread creates then. Where it cannot be read, 0600, which grants
// no one more than the plain write would.
mode_t newFileMode()
{
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0) {
        return 0600;
    }
    char text[4096];
    const ssize_t length = read(status, text, sizeof text - 1);
    close(status);
    if (length <= 0) {
        return 0600;
    }
    text[length] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    if (line == nullptr) {
        return 0600;
    }
    char* end = nullptr;
    const long mask = std::strtol(line + 7, &end, 8);
    if (end == line + 7 || mask < 0 || mask > 0777) {
        return 0600;
    }
    return 0666 & ~static_cast<mode_t>(mask);
}

// Makes the rename itself durable: the folder's new entry goes to the disk too.
void syncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

// A directory or a file the player may not write (faccessat also says no on a read-only file
// system) is unwritable; a device or pipe, a file with a second name or with ACL entries is
// written in place.
bool findSaveTarget(const char* name, SaveTarget* target)
{
    target->path = realLocation(name);
    if (target->path.empty()) {
        return false;
    }
    struct stat info;
    if (stat(target->path.c_str(), &info) != 0) {
        target->kind = TARGET_ABSENT;
        return true;
    }
    target->mode = info.st_mode & 07777;
    target->owner = info.st_uid;
    target->group = info.st_gid;
    if (S_ISDIR(info.st_mode) || faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) != 0) {
        target->kind = TARGET_UNWRITABLE;
    } else if (!S_ISREG(info.st_mode) || info.st_nlink > 1 || hasAclEntries(target->path)) {
        target->kind = TARGET_IN_PLACE;
    } else {
        target->kind = TARGET_REPLACEABLE;
    }
    return true;
}

// The fresh file ("Highscore.hsc.XXXXXX" beside the real one) gets the old file's owner
// (owner first: a change of owner may clear the set-id bits) and permission bits, or for a
// new file the mode a plain "w" open gives it. Synced, renamed over the real file, and the
// folder synced.
ReplaceResult replaceWithFreshFile(const SaveTarget& target)
{
    std::string temporaryName = target.path + ".XXXXXX";
    const int descriptor = mkostemp(&temporaryName[0], O_CLOEXEC);
    if (descriptor < 0) {
        return REPLACE_NO_FRESH_FILE;
    }
    const bool exists = target.kind != TARGET_ABSENT;
    bool sameOwner = true;
    if (exists) {
        if (fchown(descriptor, target.owner, target.group) != 0) {
            // Only root may give a file away; the check below tells whether it mattered.
        }
        struct stat made;
        sameOwner = fstat(descriptor, &made) == 0 && made.st_uid == target.owner &&
                    made.st_gid == target.group;
    }
    const bool prepared = fchmod(descriptor, exists ? target.mode : newFileMode()) == 0;
    FILE* file = prepared && sameOwner ? fdopen(descriptor, "w") : nullptr;
    if (file == nullptr) {
        close(descriptor);
        unlink(temporaryName.c_str());
        // Somebody else's file that the player may write (through its group, say) keeps its
        // owner only when written in place.
        return prepared && !sameOwner ? REPLACE_NO_FRESH_FILE : REPLACE_NOT_WRITTEN;
    }
    if (!writeScore(file)) {
        unlink(temporaryName.c_str());
        return REPLACE_NOT_WRITTEN;
    }
    if (std::rename(temporaryName.c_str(), target.path.c_str()) != 0) {
        unlink(temporaryName.c_str());
        return REPLACE_REFUSED;
    }
    syncFolder(folderOf(target.path));
    return REPLACE_DONE;
}

// fopen("w") on the real file, as the plain write does.
void writeInPlace(const SaveTarget& target)
{
    FILE* file = std::fopen(target.path.c_str(), "w");
    if (file != nullptr) {
        writeScore(file);
    }
}
