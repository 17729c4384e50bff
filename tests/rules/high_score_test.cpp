// SPDX-License-Identifier: MIT
// high_score_test.cpp: reading and writing "Highscore.hsc" in a scratch working directory, and
// the two exit commands that save it.
#include "rules_support.h"

#include "clock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

namespace {

using HighScoreTest = RulesTest;

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* content;
    int expected;  // kept is 7, the value before the load
};

// Shows the file's content when a case fails.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::string(c.content));
}

class ReadRules : public HighScoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRules, TakeTheFirstNumberOrKeepThePreviousValue)
{
    writeFile(highScoreFileName, GetParam().content);
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, GetParam().expected);
}

const ReadCase readCases[] = {
    {"345\r\n", 345},
    {"345\n", 345},
    {"345", 345},
    {" \t\r\n 42 points\n", 42},
    {"12abc", 12},
    {"+12\n", 12},
    {"-5\n", -5},
    {"0\n", 0},
    {"2147483647\n", INT_MAX},
    {"-2147483648\n", INT_MIN},
    {"", 7},
    {"\n\n", 7},
    {"x345\n", 7},
    {"-\n", 7},
    {"+", 7},
    {"- 5\n", 7},
    {"2147483648\n", 7},
    {"-2147483649\n", 7},
    {"99999999999999999999999\n", 7},
};
INSTANTIATE_TEST_SUITE_P(Contents, ReadRules, ::testing::ValuesIn(readCases));

TEST_F(HighScoreTest, MissingFileKeepsTheValue)
{
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, 7);
}

TEST_F(HighScoreTest, DirectoryInPlaceOfTheFileKeepsTheValue)
{
    ASSERT_EQ(mkdir(highScoreFileName, 0755), 0);
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, 7);
}

TEST_F(HighScoreTest, UnreadableFileKeepsTheValue)
{
    writeFile(highScoreFileName, "345\n");
    ASSERT_EQ(chmod(highScoreFileName, 0), 0);
    if (access(highScoreFileName, R_OK) == 0) {
        GTEST_SKIP() << "this user reads files without read permission (root)";
    }
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, 7);
}

// ---------------------------------------------------------------- writing

TEST_F(HighScoreTest, SaveWritesTheNumberAndOneLineEnd)
{
    writeFile(highScoreFileName, "123456789 old and longer\n");
    highScore = 345;
    saveHighScore();
    EXPECT_EQ(fileContent(highScoreFileName), "345\n");
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), highScoreFileName);
    highScore = 0;
    loadHighScore();
    EXPECT_EQ(highScore, 345);
}

struct PauseQuitCase {
    int points;
    const char* stored;
    const char* expected;
};

class QuitFromPause : public HighScoreTest, public ::testing::WithParamInterface<PauseQuitCase> {};

TEST_P(QuitFromPause, SavesTheBetterOfPointsAndTheStoredScore)
{
    writeFile(highScoreFileName, GetParam().stored);
    loadHighScore();
    gameState.skillMenu = false;
    gameState.paused = true;
    gameState.points = GetParam().points;
    hold(VK_F1);
    update(16);
    EXPECT_EQ(fileContent(highScoreFileName), GetParam().expected);
    EXPECT_EQ(quitRequests, 1);
}

const PauseQuitCase pauseQuitCases[] = {
    {300, "200\r\n", "300\n"},
    {100, "200\r\n", "200\n"},
};
INSTANTIATE_TEST_SUITE_P(Scores, QuitFromPause, ::testing::ValuesIn(pauseQuitCases));

TEST_F(HighScoreTest, QuitFromTheDeathScreenSavesTheGameJustLost)
{
    writeFile(highScoreFileName, "200\n");
    loadHighScore();
    gameState.skillMenu = false;
    gameState.dead = true;
    gameState.snakes = 0;
    gameState.points = 250;
    hold('2');
    update(16);
    EXPECT_EQ(fileContent(highScoreFileName), "250\n");
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(HighScoreTest, ANewBestIsNotSavedWithoutAnExitCommand)
{
    writeFile(highScoreFileName, "200\n");
    loadHighScore();
    gameState.skillMenu = false;
    gameState.dead = true;
    gameState.points = 300;
    update(16);
    hold('1');  // new game
    update(16);
    EXPECT_EQ(highScore, 300);
    EXPECT_EQ(fileContent(highScoreFileName), "200\n");
    loadHighScore();  // a re-created window reads the file again
    EXPECT_EQ(highScore, 200);
}

// ---------------------------------------------------------------- the save's rules

// What stands at "Highscore.hsc" before the saving exit; every file there holds 123.
enum class FileState {
    Absent,
    Number,            // mode 0640
    NoPermission,      // mode 0000
    ReadOnly,          // mode 0444
    Link,              // a relative link to "synced/score" (0640) in a writable subfolder
    Directory,         // a directory holding "keep"
    StrayTemporary,    // "Highscore.hsc" (0640) beside an unrelated "Highscore.hsc.tmp"
    HardLink,          // "Highscore.hsc" (0640) and "other", two names of one file
    Acl,               // "Highscore.hsc" (0640) with an ACL entry letting the user daemon read it
    ForeignLink,       // a link planted by the user daemon to the player's "victim" (0640), in a
                       // sticky folder everyone may write, as the system's temporary folder
    AbsentDefaultAcl,  // nothing, in a folder whose default ACL lets the user daemon write
    NumberDefaultAcl,  // "Highscore.hsc" (0640, no ACL entry) in such a folder
    Fifo,              // a named pipe nobody reads
    FifoLink,          // a link to "pipe", a named pipe nobody reads
};
enum class Folder { Writable, ReadOnly };
enum class Player { Root, Ordinary };

struct SaveCase {
    FileState file;
    Folder folder;
    Player player;
    const char* saved;  // the real file after a saving exit with a best of 345
    const char* plain;  // the same after a plain fopen("w") / fprintf / fclose
    int mode;           // the real file's permission bits after the save, -1: not a file
};

std::string describe(const SaveCase& c)
{
    static const char* const files[] = {
        "Absent",           "Number",           "NoPermission", "ReadOnly", "Link",
        "Directory",        "StrayTemporary",   "HardLink",     "Acl",      "ForeignLink",
        "AbsentDefaultAcl", "NumberDefaultAcl", "Fifo",         "FifoLink"};
    return std::string(files[static_cast<int>(c.file)]) +
           (c.folder == Folder::Writable ? "_WritableFolder" : "_ReadOnlyFolder") +
           (c.player == Player::Root ? "_Root" : "_OrdinaryUser");
}

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << describe(c);
}

const uid_t otherUser = 1;  // daemon
const int hung = CHILD_HUNG;

// Runs `body` in a child process (as the user nobody when `ordinary` and the tests run as
// root) with the umask 022; returns its exit code, -1 when it did not exit, `hung` when it
// had not ended after a second (it is killed then: a save must never block the game).
template <typename Body>
int inChild(bool ordinary, Body body)
{
    return inChildProcess(ordinary, [&] {
        umask(022);
        return body();
    }, 1000);
}

// A file's content even where its mode forbids reading it to the test's own user.
std::string contentOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return "<missing>";
    }
    if (S_ISDIR(info.st_mode)) {
        return "<directory>";
    }
    if (S_ISFIFO(info.st_mode)) {
        return "<pipe>";
    }
    if (access(path.c_str(), R_OK) == 0) {
        return fileContent(path);
    }
    chmod(path.c_str(), 0600);
    const std::string content = fileContent(path);
    chmod(path.c_str(), info.st_mode & 07777);
    return content;
}

// The file's access ACL as the kernel stores it, or "" when it has none beyond its mode bits.
std::string aclOf(const std::string& path)
{
    char value[256];
    const ssize_t length = getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    return length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class SaveRules : public HighScoreTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    // Lays out the file's state in the working folder, owned by the player when the tests
    // run as root, and then makes the folder read-only if the case asks.
    void prepare(const SaveCase& c)
    {
        const char* name = highScoreFileName;
        switch (c.file) {
        case FileState::Absent: break;
        case FileState::Number:
        case FileState::NoPermission:
        case FileState::ReadOnly:
        case FileState::StrayTemporary:
        case FileState::HardLink:
        case FileState::Acl:
            writeFile(name, "123\n");
            chmod(name, c.file == FileState::NoPermission ? 0
                        : c.file == FileState::ReadOnly   ? 0444
                                                          : 0640);
            if (c.file == FileState::StrayTemporary) {
                writeFile(std::string(name) + ".tmp", "98");
            }
            if (c.file == FileState::HardLink) {
                ASSERT_EQ(link(name, "other"), 0);
            }
            if (c.file == FileState::Acl) {
                if (std::system("setfacl -m u:daemon:r Highscore.hsc 2>/dev/null") != 0 ||
                    aclOf(name).empty()) {
                    GTEST_SKIP() << "no ACL can be set here (setfacl missing, or a file "
                                    "system without ACLs)";
                }
            }
            break;
        case FileState::Link:
            ASSERT_EQ(mkdir("synced", 0755), 0);
            writeFile("synced/score", "123\n");
            chmod("synced/score", 0640);
            ASSERT_EQ(symlink("synced/score", name), 0);
            break;
        case FileState::Directory:
            ASSERT_EQ(mkdir(name, 0755), 0);
            writeFile(std::string(name) + "/keep", "x");
            break;
        case FileState::ForeignLink:
            if (geteuid() != 0) {
                GTEST_SKIP() << "only root can plant a link of another user";
            }
            writeFile("victim", "123\n");
            chmod("victim", 0640);
            ASSERT_EQ(symlink("victim", name), 0);
            break;
        case FileState::AbsentDefaultAcl:
        case FileState::NumberDefaultAcl:
            if (std::system("setfacl -d -m u::rw,g::r,o::r,u:daemon:rw . 2>/dev/null") != 0) {
                GTEST_SKIP() << "no default ACL can be set here (setfacl missing, or a file "
                                "system without ACLs)";
            }
            if (c.file == FileState::NumberDefaultAcl) {
                writeFile(name, "123\n");
                // Made in that folder, it took the default ACL: it goes, as on a file
                // brought in from elsewhere.
                ASSERT_EQ(removexattr(name, "system.posix_acl_access"), 0);
                chmod(name, 0640);
            }
            break;
        case FileState::Fifo: ASSERT_EQ(mkfifo(name, 0640), 0); break;
        case FileState::FifoLink:
            ASSERT_EQ(mkfifo("pipe", 0640), 0);
            ASSERT_EQ(symlink("pipe", name), 0);
            break;
        }
        if (geteuid() == 0) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                ASSERT_EQ(lchown(entry.path().c_str(), ORDINARY_USER, ORDINARY_USER), 0);
            }
            ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
        }
        if (c.file == FileState::ForeignLink) {
            // The folder is root's, everyone may write it, sticky; the link is daemon's.
            ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
            ASSERT_EQ(lchown(name, otherUser, otherUser), 0);
            ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
            return;
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folder == Folder::ReadOnly ? 0555 : 0755), 0);
    }

    std::string realFile() const
    {
        switch (GetParam().file) {
        case FileState::Link: return "synced/score";
        case FileState::ForeignLink: return "victim";
        case FileState::FifoLink: return "pipe";
        default: return highScoreFileName;
        }
    }
};

TEST_P(SaveRules, NeverLoseMoreThanAPlainWrite)
{
    const SaveCase& c = GetParam();
    const bool ordinary = c.player == Player::Ordinary;
    if (!ordinary && geteuid() != 0) {
        GTEST_SKIP() << "the root rows need the tests to run as root";
    }

    // What the plain write leaves, in a folder of its own.
    prepare(c);
    if (IsSkipped()) {
        return;
    }
    const std::string acl = aclOf(realFile());
    const std::set<std::string> before = entriesOf(".");
    struct stat old;
    const bool existed = stat(realFile().c_str(), &old) == 0;
    const bool pipe = c.file == FileState::Fifo || c.file == FileState::FifoLink;
    const int plain = inChild(ordinary, [] {
        FILE* file = std::fopen(highScoreFileName, "w");
        if (file != nullptr) {
            std::fprintf(file, "%d\n", 345);
            std::fclose(file);
        }
        return 0;
    });
    // The plain write hangs on a pipe nobody reads, until it is killed.
    ASSERT_EQ(plain, pipe ? hung : 0);
    EXPECT_EQ(contentOf(realFile()), c.plain) << "the plain write";
    const std::string plainAcl = aclOf(realFile());
    struct stat plainInfo;
    const bool plainMade = stat(realFile().c_str(), &plainInfo) == 0;
    if (c.file == FileState::HardLink) {
        EXPECT_EQ(contentOf("other"), c.plain) << "the plain write, through the other name";
    }
    if (c.file == FileState::Acl) {
        EXPECT_EQ(aclOf(realFile()), acl) << "the plain write dropped the ACL";
    }
    TearDown();
    SetUp();

    // The game's saving exit from the pause screen.
    prepare(c);
    stat(realFile().c_str(), &old);
    gameState.skillMenu = false;
    gameState.paused = true;
    gameState.points = 345;
    hold(VK_F1);
    const int result = inChild(ordinary, [] {
        updateFrame(16);
        return quitRequests == 1 && highScore == 345 ? 0 : 1;
    });
    ASSERT_NE(result, 90) << "could not become an ordinary user";
    ASSERT_NE(result, hung) << "the save blocked the game";
    EXPECT_EQ(result, 0) << "the exit command did not quit with the best score";

    EXPECT_EQ(contentOf(realFile()), c.saved);
    struct stat now;
    if (c.mode >= 0) {
        ASSERT_EQ(stat(realFile().c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, static_cast<mode_t>(c.mode));
        if (existed) {
            EXPECT_EQ(now.st_uid, old.st_uid);
            EXPECT_EQ(now.st_gid, old.st_gid);
        }
        if (plainMade) {
            EXPECT_EQ(now.st_mode & 07777, plainInfo.st_mode & 07777) << "the plain write's mode";
        }
    }
    // The access others have: as the plain write leaves it (a new file in a folder with a
    // default ACL takes it, as a plain create does).
    EXPECT_EQ(aclOf(realFile()), plainAcl) << "not the plain write's ACL";
    // What a link points at is written through the kernel, never replaced by a rename.
    if (c.file == FileState::Link || c.file == FileState::ForeignLink) {
        ASSERT_EQ(stat(realFile().c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, old.st_ino) << "the link's target was replaced";
    }
    // Nothing else appeared or went: no temporary file left, a link stays a link, a stray
    // file keeps its content.
    std::set<std::string> expected = before;
    if (std::string(c.saved) != "<missing>") {
        expected.insert(highScoreFileName);
    }
    EXPECT_EQ(entriesOf("."), expected);
    if (c.file == FileState::Link) {
        EXPECT_EQ(entriesOf("synced"), std::set<std::string>{"score"});
    }
    if (c.file == FileState::Link || c.file == FileState::ForeignLink ||
        c.file == FileState::FifoLink) {
        ASSERT_EQ(lstat(highScoreFileName, &now), 0);
        EXPECT_TRUE(S_ISLNK(now.st_mode));
    }
    if (c.file == FileState::StrayTemporary) {
        EXPECT_EQ(fileContent(std::string(highScoreFileName) + ".tmp"), "98");
    }
    if (c.file == FileState::Directory) {
        EXPECT_EQ(fileContent(std::string(highScoreFileName) + "/keep"), "x");
    }
    // A second name sees what the first holds; the ACL entry stays.
    if (c.file == FileState::HardLink) {
        EXPECT_EQ(contentOf("other"), c.saved) << "through the other name";
    }
    if (c.file == FileState::Acl) {
        EXPECT_EQ(aclOf(realFile()), acl) << "the ACL entry was dropped";
    }
}

const char* const kept = "123\n";
const char* const raised = "345\n";
const char* const missing = "<missing>";
const char* const directory = "<directory>";
const char* const pipeKept = "<pipe>";

// Where fs.protected_symlinks is on, the kernel refuses to follow a link that another user
// planted in a sticky folder everyone may write (the plain write fails, the target keeps 123);
// where it is off, it follows it (345 in the target). The save must do as the plain write
// does on this machine, and in both cases never replace the target by a rename.
const char* throughForeignLink()
{
    return fileContent("/proc/sys/fs/protected_symlinks")[0] == '1' ? kept : raised;
}
const char* const foreignLink = throughForeignLink();

// For root the folder's and the file's permissions do not count: root writes them all, and
// so does the plain write.
const SaveCase saveCases[] = {
    {FileState::Absent, Folder::Writable, Player::Ordinary, raised, raised, 0644},
    {FileState::Number, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::NoPermission, Folder::Writable, Player::Ordinary, kept, kept, 0},
    {FileState::ReadOnly, Folder::Writable, Player::Ordinary, kept, kept, 0444},
    {FileState::Link, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::Directory, Folder::Writable, Player::Ordinary, directory, directory, -1},
    {FileState::StrayTemporary, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::Absent, Folder::ReadOnly, Player::Ordinary, missing, missing, -1},
    {FileState::Number, Folder::ReadOnly, Player::Ordinary, raised, raised, 0640},
    {FileState::NoPermission, Folder::ReadOnly, Player::Ordinary, kept, kept, 0},
    {FileState::ReadOnly, Folder::ReadOnly, Player::Ordinary, kept, kept, 0444},
    {FileState::Link, Folder::ReadOnly, Player::Ordinary, raised, raised, 0640},
    {FileState::Directory, Folder::ReadOnly, Player::Ordinary, directory, directory, -1},
    {FileState::StrayTemporary, Folder::ReadOnly, Player::Ordinary, raised, raised, 0640},
    {FileState::Absent, Folder::Writable, Player::Root, raised, raised, 0644},
    {FileState::Number, Folder::Writable, Player::Root, raised, raised, 0640},
    {FileState::NoPermission, Folder::Writable, Player::Root, raised, raised, 0},
    {FileState::ReadOnly, Folder::Writable, Player::Root, raised, raised, 0444},
    {FileState::Link, Folder::Writable, Player::Root, raised, raised, 0640},
    {FileState::Directory, Folder::Writable, Player::Root, directory, directory, -1},
    {FileState::StrayTemporary, Folder::Writable, Player::Root, raised, raised, 0640},
    {FileState::Absent, Folder::ReadOnly, Player::Root, raised, raised, 0644},
    {FileState::Number, Folder::ReadOnly, Player::Root, raised, raised, 0640},
    {FileState::NoPermission, Folder::ReadOnly, Player::Root, raised, raised, 0},
    {FileState::ReadOnly, Folder::ReadOnly, Player::Root, raised, raised, 0444},
    {FileState::Link, Folder::ReadOnly, Player::Root, raised, raised, 0640},
    {FileState::Directory, Folder::ReadOnly, Player::Root, directory, directory, -1},
    {FileState::StrayTemporary, Folder::ReadOnly, Player::Root, raised, raised, 0640},
    // A replacement would be a new file: the other name and the ACL would keep the old ones.
    {FileState::HardLink, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::HardLink, Folder::ReadOnly, Player::Ordinary, raised, raised, 0640},
    {FileState::HardLink, Folder::Writable, Player::Root, raised, raised, 0640},
    {FileState::HardLink, Folder::ReadOnly, Player::Root, raised, raised, 0640},
    {FileState::Acl, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::Acl, Folder::ReadOnly, Player::Ordinary, raised, raised, 0640},
    {FileState::Acl, Folder::Writable, Player::Root, raised, raised, 0640},
    {FileState::Acl, Folder::ReadOnly, Player::Root, raised, raised, 0640},
    // The folder is sticky and everyone may write it.
    {FileState::ForeignLink, Folder::Writable, Player::Ordinary, foreignLink, foreignLink, 0640},
    {FileState::ForeignLink, Folder::Writable, Player::Root, foreignLink, foreignLink, 0640},
    // The default ACL grants daemon rw, so the mask is rw: the group bits show it.
    {FileState::AbsentDefaultAcl, Folder::Writable, Player::Ordinary, raised, raised, 0664},
    {FileState::AbsentDefaultAcl, Folder::Writable, Player::Root, raised, raised, 0664},
    {FileState::NumberDefaultAcl, Folder::Writable, Player::Ordinary, raised, raised, 0640},
    {FileState::NumberDefaultAcl, Folder::Writable, Player::Root, raised, raised, 0640},
    // The plain write hangs there; the save must not.
    {FileState::Fifo, Folder::Writable, Player::Ordinary, pipeKept, pipeKept, 0640},
    {FileState::Fifo, Folder::Writable, Player::Root, pipeKept, pipeKept, 0640},
    {FileState::FifoLink, Folder::Writable, Player::Ordinary, pipeKept, pipeKept, 0640},
    {FileState::FifoLink, Folder::Writable, Player::Root, pipeKept, pipeKept, 0640},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveRules, ::testing::ValuesIn(saveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return describe(info.param);
                         });

// A pipe nobody writes named "Highscore.hsc", or a link to one, would block the read at
// every start-up (the window would never show): the read returns at once and keeps the value.
TEST_F(HighScoreTest, APipeNeitherBlocksTheReadNorChangesTheValue)
{
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    for (const bool throughLink : {false, true}) {
        ASSERT_EQ(
            throughLink ? symlink("pipe", highScoreFileName) : mkfifo(highScoreFileName, 0644), 0);
        const int result = inChild(false, [] {
            highScore = 7;
            loadHighScore();
            return highScore == 7 ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << (throughLink ? "through a link: " : "")
                             << (result == hung ? "the read blocked" : "the value changed");
        ASSERT_EQ(unlink(highScoreFileName), 0);
    }
}

}  // namespace
