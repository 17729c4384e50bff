// SPDX-License-Identifier: MIT
// save_fault_test.cpp: the best score under faults in the middle of a save - a failing call
// (a full disk or quota, a refused mode, a read-only file system, a file that cannot be
// replaced) and a kill at every step. The file calls the save makes are wrapped at link time
// (-Wl,--wrap), so each can be failed or killed on its own.
#include "rules_support.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

extern "C" {
int __real_fchown(int descriptor, uid_t owner, gid_t group);
int __real_fchmod(int descriptor, mode_t mode);
FILE* __real_fdopen(int descriptor, const char* mode);
int __real_fflush(FILE* file);
int __real_fsync(int descriptor);
int __real_fclose(FILE* file);
int __real_rename(const char* from, const char* to);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_open(const char* path, int flags, ...);
mode_t __real_umask(mode_t mask);
}

namespace {

// The calls of the save being watched, in order.
std::vector<std::string> calls;
bool watching = false;
int killBefore = -1;  // the index of the call to die before or after
int killAfter = -1;
int failAt = -1;  // the index of the call that fails with failErrno
int failErrno = 0;
bool unnamedOffered = true;  // false: open(O_TMPFILE) fails as on a file system without it

// Notes a call; true when it is to fail.
bool enter(const char* name)
{
    if (!watching) {
        return false;
    }
    const int index = static_cast<int>(calls.size());
    calls.push_back(name);
    if (index == killBefore) {
        raise(SIGKILL);
    }
    if (index == failAt) {
        errno = failErrno;
        return true;
    }
    return false;
}

void leave()
{
    if (watching && static_cast<int>(calls.size()) - 1 == killAfter) {
        raise(SIGKILL);
    }
}

}  // namespace

extern "C" {

int __wrap_fchown(int descriptor, uid_t owner, gid_t group)
{
    if (enter("fchown")) return -1;
    const int result = __real_fchown(descriptor, owner, group);
    leave();
    return result;
}

int __wrap_fchmod(int descriptor, mode_t mode)
{
    if (enter("fchmod")) return -1;
    const int result = __real_fchmod(descriptor, mode);
    leave();
    return result;
}

FILE* __wrap_fdopen(int descriptor, const char* mode)
{
    if (enter("fdopen")) return nullptr;
    FILE* result = __real_fdopen(descriptor, mode);
    leave();
    return result;
}

int __wrap_fflush(FILE* file)
{
    if (enter("fflush")) return EOF;
    const int result = __real_fflush(file);
    leave();
    return result;
}

int __wrap_fsync(int descriptor)
{
    if (enter("fsync")) return -1;
    const int result = __real_fsync(descriptor);
    leave();
    return result;
}

int __wrap_fclose(FILE* file)
{
    if (enter("fclose")) {
        __real_fclose(file);  // the stream is gone either way, as after a failed fclose
        errno = failErrno;
        return EOF;
    }
    const int result = __real_fclose(file);
    leave();
    return result;
}

int __wrap_rename(const char* from, const char* to)
{
    if (enter("rename")) return -1;
    const int result = __real_rename(from, to);
    leave();
    return result;
}

int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (enter("linkat")) return -1;
    const int result = __real_linkat(fromFolder, from, toFolder, to, flags);
    leave();
    return result;
}

// Told apart by their flags: "unnamed" the fresh file without a name (O_TMPFILE), "create"
// one with a fresh name, "open folder" the folder opened to sync the rename, "open" the score
// file itself.
int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (enter(unnamed                 ? "unnamed"
              : (flags & O_EXCL)      ? "create"
              : (flags & O_DIRECTORY) ? "open folder"
                                      : "open")) {
        return -1;
    }
    if (unnamed && !unnamedOffered) {
        leave();
        errno = EOPNOTSUPP;
        return -1;
    }
    const int result = __real_open(path, flags, mode);
    leave();
    return result;
}

// The umask is the whole process's: a save that changed it for a moment would give a file
// another thread creates in that moment the wrong mode. Only noted, never failed.
mode_t __wrap_umask(mode_t mask)
{
    enter("umask");
    return __real_umask(mask);
}

}  // extern "C"

namespace {

const char* const oldContent = "123\n";
const char* const newContent = "456\n";
const mode_t oldMode = 0640;

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class SaveFaults : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        calls.clear();
        watching = false;
        killBefore = killAfter = failAt = -1;
        writeFile(highScoreFileName, oldContent);
        ASSERT_EQ(chmod(highScoreFileName, oldMode), 0);
        highScore = 456;
    }

    // The calls of one whole save, watched.
    std::vector<std::string> recordSave()
    {
        calls.clear();
        watching = true;
        saveHighScore();
        watching = false;
        std::vector<std::string> seen = calls;
        calls.clear();
        return seen;
    }

    // Runs a save in a child that dies at the given call; true when it did die there.
    bool killedSave(int before, int after)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            killBefore = before;
            killAfter = after;
            watching = true;
            saveHighScore();
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
               WTERMSIG(status) == SIGKILL;
    }

    void expectWholeFile(const char* expected, const std::string& when)
    {
        EXPECT_EQ(fileContent(highScoreFileName), expected) << when;
        struct stat info;
        ASSERT_EQ(stat(highScoreFileName, &info), 0) << when;
        EXPECT_EQ(info.st_mode & 07777, oldMode) << when;
    }
};

// The order that makes a save durable: the new file's content reaches the disk before the
// rename, and the folder holding the new name after it.
TEST_F(SaveFaults, TheContentIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    const std::vector<std::string> seen = recordSave();
    const auto rename = std::find(seen.begin(), seen.end(), "rename");
    ASSERT_NE(rename, seen.end()) << ::testing::PrintToString(seen);
    EXPECT_NE(std::find(seen.begin(), rename, "fsync"), rename) << ::testing::PrintToString(seen);
    const auto folderOpen = std::find(rename, seen.end(), "open folder");
    ASSERT_NE(folderOpen, seen.end()) << ::testing::PrintToString(seen);
    EXPECT_NE(std::find(folderOpen, seen.end(), "fsync"), seen.end())
        << ::testing::PrintToString(seen);
    expectWholeFile(newContent, "after the save");
}

// With the file system's unnamed files (O_TMPFILE), and without them (a fresh name from the
// start).
class KilledSave : public SaveFaults, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SaveFaults::SetUp();
        unnamedOffered = GetParam();
    }
    void TearDown() override
    {
        unnamedOffered = true;
        SaveFaults::TearDown();
    }
};

// A kill before and after every call of the save leaves the old or the new whole file with
// the old mode, and the new one from the rename on; the next save leaves nothing of the
// killed one's behind.
TEST_P(KilledSave, AtEveryStepLeavesTheOldOrTheNewFileAndTheNextSaveNoLeftover)
{
    const std::vector<std::string> seen = recordSave();
    ASSERT_NE(std::find(seen.begin(), seen.end(), GetParam() ? "linkat" : "create"), seen.end())
        << ::testing::PrintToString(seen);
    const int renameIndex =
        static_cast<int>(std::find(seen.begin(), seen.end(), "rename") - seen.begin());
    for (int step = 0; step < static_cast<int>(seen.size()); ++step) {
        for (int after = 0; after < 2; ++after) {
            writeFile(highScoreFileName, oldContent);
            const std::string when = std::string(after ? "after " : "before ") + seen[step] +
                                     " (call " + std::to_string(step + 1) + ")";
            ASSERT_TRUE(killedSave(after ? -1 : step, after ? step : -1)) << when;
            const bool renamed = step > renameIndex || (step == renameIndex && after);
            expectWholeFile(renamed ? newContent : oldContent, "killed " + when);
            saveHighScore();
            expectWholeFile(newContent, "the save after a kill " + when);
            EXPECT_EQ(entriesOf("."), std::set<std::string>{highScoreFileName})
                << "left behind by a kill " << when;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FreshFiles, KilledSave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Unnamed" : "Named");
                         });

struct FailCase {
    const char* call;  // the call that fails, the first of its name in the save
    int error;         // with this errno
    bool unnamed;      // the file system offers unnamed files (O_TMPFILE)
    const char* file;  // the file afterwards
};

std::string describe(const FailCase& c)
{
    const char* const error = c.error == ENOSPC   ? "ENOSPC"
                              : c.error == EDQUOT ? "EDQUOT"
                              : c.error == EPERM  ? "EPERM"
                                                  : "ENOSYS";
    std::string name = std::string(c.call) + "_" + error + (c.unnamed ? "" : "_NoUnnamedFiles");
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

void PrintTo(const FailCase& c, std::ostream* out)
{
    *out << describe(c);
}

class FailedCall : public SaveFaults, public ::testing::WithParamInterface<FailCase> {
protected:
    void TearDown() override
    {
        unnamedOffered = true;
        SaveFaults::TearDown();
    }
};

TEST_P(FailedCall, KeepsAWholeFileAndNoTemporaryOne)
{
    unnamedOffered = GetParam().unnamed;
    const std::set<std::string> before = entriesOf(".");
    const std::vector<std::string> seen = recordSave();
    writeFile(highScoreFileName, oldContent);
    const auto call = std::find(seen.begin(), seen.end(), GetParam().call);
    ASSERT_NE(call, seen.end()) << ::testing::PrintToString(seen);
    failAt = static_cast<int>(call - seen.begin());
    failErrno = GetParam().error;
    watching = true;
    saveHighScore();
    watching = false;
    expectWholeFile(GetParam().file, "with " + describe(GetParam()));
    EXPECT_EQ(entriesOf("."), before);
}

// A full disk or quota when the fresh file is made, named or written keeps the old file
// whole: writing in place then would empty the file first and might find no room for the
// number. A fresh file that cannot be given the old one's mode or opened as a stream (FUSE
// and network mounts refuse chmod) is no reason to keep the old number: it goes, and the file
// is written in place as the plain write would. A failed rename writes in place too.
const FailCase failCases[] = {
    {"unnamed", ENOSPC, true, oldContent},
    {"unnamed", EDQUOT, true, oldContent},
    {"create", ENOSPC, false, oldContent},
    {"create", EDQUOT, false, oldContent},
    {"linkat", ENOSPC, true, oldContent},
    {"linkat", EDQUOT, true, oldContent},
    {"linkat", EPERM, true, newContent},  // a file system without hard links
    {"fchmod", EPERM, true, newContent},
    {"fchmod", ENOSYS, true, newContent},
    {"fchmod", EPERM, false, newContent},
    {"fdopen", EPERM, true, newContent},
    {"fdopen", ENOSYS, true, newContent},
    {"fflush", ENOSPC, true, oldContent},  // the write itself fails here: the buffer goes out
    {"fsync", ENOSPC, true, oldContent},
    {"fsync", ENOSPC, false, oldContent},
    {"fclose", ENOSPC, true, oldContent},
    {"rename", ENOSPC, false, newContent},
    {"open folder", ENOSPC, true, newContent},  // the new name is in place; only its sync missed
};
INSTANTIATE_TEST_SUITE_P(Calls, FailedCall, ::testing::ValuesIn(failCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             return describe(info.param);
                         });

// ---------------------------------------------------------------- the umask

class NewFileMode : public SaveFaults, public ::testing::WithParamInterface<mode_t> {};

// A new file gets the mode a plain "w" open gives it, 0666 less the umask, and the save
// never sets the umask (not even to read it and put it back).
TEST_P(NewFileMode, IsThePlainWritesWithoutTouchingTheUmask)
{
    ASSERT_EQ(unlink(highScoreFileName), 0);
    const mode_t previous = umask(GetParam());
    const std::vector<std::string> seen = recordSave();
    const mode_t after = umask(previous);
    EXPECT_EQ(after, GetParam());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "umask"), 0) << ::testing::PrintToString(seen);
    EXPECT_EQ(fileContent(highScoreFileName), newContent);
    struct stat info;
    ASSERT_EQ(stat(highScoreFileName, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~GetParam());
    EXPECT_EQ(entriesOf("."), std::set<std::string>{highScoreFileName});
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode, ::testing::Values(022, 027, 077, 002),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Umask%04o", info.param);
                             return std::string(name);
                         });

// ---------------------------------------------------------------- real file systems

// Runs `body` in a child with a private mount table and a 64 KB tmpfs on the working folder
// (with `options` besides); returns its exit code, 77 when no file system could be mounted
// (not root, no privilege).
template <typename Body>
int onSmallTmpfs(const std::string& folder, Body body, const std::string& options = "")
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=64k,mode=0755" + options).c_str()) !=
                0 ||
            chdir(folder.c_str()) != 0) {
            _exit(77);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// 1: the file changed, 2: its mode changed, 3: another file stayed or appeared.
int checkOldFileAlone(const std::set<std::string>& before)
{
    if (fileContent(highScoreFileName) != oldContent) return 1;
    struct stat info;
    if (stat(highScoreFileName, &info) != 0 || (info.st_mode & 07777) != oldMode) return 2;
    return entriesOf(".") == before ? 0 : 3;
}

// No inode left for the fresh file: the plain write would have room (it reuses the file's
// inode and, once it is emptied, its block), but one that fails after emptying leaves nothing;
// the old number stays whole.
TEST_F(SaveFaults, NoInodeLeftKeepsTheOldFile)
{
    const int result = onSmallTmpfs(
        folder,
        [] {
            writeFile(highScoreFileName, oldContent);
            chmod(highScoreFileName, oldMode);
            int made = 0;
            while (true) {
                const int filler = open(("filler" + std::to_string(made)).c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (filler < 0) break;
                close(filler);
                ++made;
            }
            if (errno != ENOSPC) return 10;
            const std::set<std::string> before = entriesOf(".");
            highScore = 456;
            saveHighScore();
            return checkOldFileAlone(before);
        },
        ",nr_inodes=16");
    if (result == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    EXPECT_EQ(result, 0) << "1: file changed, 2: mode changed, 3: files changed, 10: no ENOSPC";
}

TEST_F(SaveFaults, AFullDiskKeepsTheOldFile)
{
    const int result = onSmallTmpfs(folder, [] {
        writeFile(highScoreFileName, oldContent);
        chmod(highScoreFileName, oldMode);
        // Fill every block left.
        const int filler = open("filler", O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0) {}
        const bool full = errno == ENOSPC;
        while (write(filler, block.data(), 1) > 0) {}
        close(filler);
        if (!full) return 10;
        const std::set<std::string> before = entriesOf(".");
        highScore = 456;
        saveHighScore();
        return checkOldFileAlone(before);
    });
    if (result == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    EXPECT_EQ(result, 0) << "1: file changed, 2: mode changed, 3: files changed, 10: no ENOSPC";
}

TEST_F(SaveFaults, AReadOnlyFileSystemKeepsTheOldFile)
{
    const std::string mountPoint = folder;
    const int result = onSmallTmpfs(folder, [&mountPoint] {
        writeFile(highScoreFileName, oldContent);
        chmod(highScoreFileName, oldMode);
        if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return 11;
        }
        const std::set<std::string> before = entriesOf(".");
        highScore = 456;
        saveHighScore();
        return checkOldFileAlone(before);
    });
    if (result == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    EXPECT_EQ(result, 0) << "1: file changed, 2: mode changed, 3: files changed, 11: no remount";
}

// "Highscore.hsc" bind-mounted from elsewhere (a container's volume): it cannot be renamed
// over (EBUSY), but the plain write stores the new best in it, and so must the save.
TEST_F(SaveFaults, ABindMountedFileGetsTheNewBest)
{
    const int result = onSmallTmpfs(folder, [] {
        if (mkdir("volume", 0755) != 0) return 12;
        // The plain write first, then the save, each over 123 on a mount of its own.
        for (int write = 0; write < 2; ++write) {
            writeFile("volume/score", oldContent);
            chmod("volume/score", oldMode);
            writeFile(highScoreFileName, "");
            if (mount("volume/score", highScoreFileName, nullptr, MS_BIND, nullptr) != 0) {
                return 12;
            }
            const std::set<std::string> before = entriesOf(".");
            if (write == 0) {
                FILE* file = std::fopen(highScoreFileName, "w");
                if (file == nullptr) return 13;
                std::fprintf(file, "%d\n", 456);
                std::fclose(file);
            } else {
                highScore = 456;
                saveHighScore();
            }
            if (fileContent(highScoreFileName) != newContent) return write == 0 ? 13 : 1;
            struct stat info;
            if (stat(highScoreFileName, &info) != 0 || (info.st_mode & 07777) != oldMode) return 2;
            if (entriesOf(".") != before) return 3;
            if (umount(highScoreFileName) != 0) return 14;
            if (fileContent("volume/score") != newContent) return write == 0 ? 13 : 4;
        }
        return 0;
    });
    if (result == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    EXPECT_EQ(result, 0) << "1: the new best was not stored, 2: mode changed, 3: files changed, "
                            "4: the volume missed it, 12: no bind mount, 13: the plain write "
                            "failed, 14: no unmount";
}

}  // namespace
