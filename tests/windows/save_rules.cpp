// SPDX-License-Identifier: MIT
// save_rules.cpp: the high-score save's rules on Windows (run under Wine by
// tools/test-windows-save.sh). Each row lays out what stands at "Highscore.hsc", saves 345
// once with a plain fopen("w") / fprintf / fclose and once with saveHighScore, each in a fresh
// folder, and checks the real file's content, its attributes, the link and the folder's
// other entries. Prints one line a row and "N passed, N failed"; exit code 0 when all passed.
//
//   save_rules.exe [HOST_FOLDER]
//
// Links made by Wine's CreateSymbolicLinkA are not followed by its file opens, so under Wine
// the script lays out the link row itself as a host symbolic link, twice, in
// HOST_FOLDER\link\plain and HOST_FOLDER\link\save, and checks afterwards that the links are
// still links. The hard-link row's two names ("Highscore.hsc" and "other") are made by the
// host too, in HOST_FOLDER\hardlink, and so is the pipe row's named pipe, in
// HOST_FOLDER\pipe. Wine run as root also lets the plain write through a read-only file, which
// Windows refuses; that row says so and is judged by the save alone.
#include <aclapi.h>
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "game/game_state.h"

namespace {

enum class FileState {
    Absent,
    Number,
    Hidden,
    ReadOnly,
    Link,
    Directory,
    StrayTemporary,
    WideFolder,       // absent, in a folder named in Cyrillic and CJK letters; saved twice
    HeldOpen,         // a number, held open by another handle sharing reading and writing only
    HardLink,         // a number under two names, "Highscore.hsc" and "other" (made by the host)
    OwnAccessList,    // a number whose access list is its own: everyone may write it
    Pipe,             // a host's named pipe nobody reads (made by the host)
    Leftover,         // a number beside "hsc1A2B.tmp", what a save killed before its move leaves,
                      // and "hscnote.tmp", a file of another name
    InheritedAccess,  // absent, in a folder whose access list gives new files an entry:
                      // everyone may write them
};

struct Row {
    const char* name;
    FileState file;
    const char* saved;  // the real file after saveHighScore
    const char* plain;  // the same after the plain write
};

const char* const kept = "123\r\n";
const char* const raised = "345\r\n";

const Row rows[] = {
    {"absent", FileState::Absent, raised, raised},
    {"number", FileState::Number, raised, raised},
    {"hidden", FileState::Hidden, raised, raised},
    {"read-only", FileState::ReadOnly, kept, kept},
    {"symbolic link", FileState::Link, raised, raised},
    {"directory", FileState::Directory, "<directory>", "<directory>"},
    {"stray temporary file", FileState::StrayTemporary, raised, raised},
    {"folder named in Cyrillic and CJK letters, two saves", FileState::WideFolder, raised, raised},
    {"held open without delete sharing", FileState::HeldOpen, raised, raised},
    {"hard link", FileState::HardLink, raised, raised},
    {"access list of its own", FileState::OwnAccessList, raised, raised},
    {"named pipe (a host's, under Wine)", FileState::Pipe, "<no file>", "<no file>"},
    {"leftover of a killed save", FileState::Leftover, raised, raised},
    {"absent, folder's access list inherited", FileState::InheritedAccess, raised, raised},
};

// Not ASCII, and outside any single ANSI code page: "snake_Игра_遊戲".
const wchar_t wideFolderName[] = L"snake_\x0418\x0433\x0440\x0430_\x904A\x6232";

std::string base;  // the folder the rows' folders are made in
int folderCount = 0;
std::string hostLinks;                   // the host-made link layouts, if given
HANDLE heldOpen = INVALID_HANDLE_VALUE;  // the other program's handle of the held-open row

void writeBytes(const char* path, const char* bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file != nullptr) {
        std::fputs(bytes, file);
        std::fclose(file);
    }
}

std::string contentOf(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "<missing>"
                                                                              : "<no file>";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "<directory>";
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return "<unreadable>";
    std::string content;
    int c;
    while ((c = std::fgetc(file)) != EOF) content += static_cast<char>(c);
    std::fclose(file);
    return content;
}

// A file's content for the report: "345" for "345\r\n".
std::string shown(const std::string& content)
{
    const size_t end = content.find("\r\n");
    return end == std::string::npos ? content : content.substr(0, end);
}

std::set<std::string> entriesOf(const char* folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The access list a file holds, as stored; "" when it cannot be read.
std::string accessListOf(const char* path)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::string();
    }
    std::string bytes = list != nullptr
                            ? std::string(reinterpret_cast<const char*>(list), list->AclSize)
                            : std::string("none");
    LocalFree(descriptor);
    return bytes;
}

// Gives the file an access list of its own, not taken from its folder: everyone may write it,
// as a score file shared by the players of one machine is set up.
bool shareWithEveryone(const char* path)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        return false;
    }
    EXPLICIT_ACCESSA access = {};
    access.grfAccessPermissions = GENERIC_READ | GENERIC_WRITE | DELETE;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    PACL list = nullptr;
    bool done =
        SetEntriesInAclA(1, &access, nullptr, &list) == ERROR_SUCCESS &&
        SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    LocalFree(list);
    FreeSid(everyone);
    return done;
}

// Gives the folder an access-list entry that its new files inherit: everyone may write them.
bool inheritToFiles(const char* folder)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        return false;
    }
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool done = GetNamedSecurityInfoA(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &old, nullptr, &descriptor) == ERROR_SUCCESS;
    EXPLICIT_ACCESSA access = {};
    access.grfAccessPermissions = GENERIC_READ | GENERIC_WRITE;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    PACL list = nullptr;
    done =
        done && SetEntriesInAclA(1, &access, old, &list) == ERROR_SUCCESS &&
        SetNamedSecurityInfoA(const_cast<char*>(folder), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    LocalFree(list);
    LocalFree(descriptor);
    FreeSid(everyone);
    return done;
}

// True when the file's access list lets everyone write it (an entry of its own or inherited).
bool everyoneMayWrite(const char* path)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        return false;
    }
    bool found = false;
    if (GetNamedSecurityInfoA(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &list, nullptr, &descriptor) == ERROR_SUCCESS &&
        list != nullptr) {
        for (DWORD i = 0; i < list->AceCount && !found; ++i) {
            ACCESS_ALLOWED_ACE* entry = nullptr;
            found = GetAce(list, i, reinterpret_cast<void**>(&entry)) &&
                    entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                    (entry->Header.AceFlags & INHERIT_ONLY_ACE) == 0 &&
                    EqualSid(&entry->SidStart, everyone) &&
                    (entry->Mask & (FILE_WRITE_DATA | GENERIC_WRITE)) != 0;
        }
    }
    LocalFree(descriptor);
    FreeSid(everyone);
    return found;
}

// The file's identity on its volume; 0 when it cannot be opened.
ULONGLONG fileIndexOf(const char* path)
{
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION information;
    ULONGLONG index = 0;
    if (GetFileInformationByHandle(file, &information)) {
        index =
            (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(file);
    return index;
}

// A fresh, empty working folder.
bool enterFreshFolder()
{
    const std::string folder = base + "\\row" + std::to_string(++folderCount);
    return CreateDirectoryA(folder.c_str(), nullptr) && SetCurrentDirectoryA(folder.c_str());
}

// Lays out the row's file; false when this system cannot (no symbolic links).
bool prepare(FileState state)
{
    const char* name = highScoreFileName;
    switch (state) {
    case FileState::Absent: return true;
    case FileState::WideFolder:
        return CreateDirectoryW(wideFolderName, nullptr) && SetCurrentDirectoryW(wideFolderName);
    case FileState::HardLink:
    case FileState::Pipe: return !hostLinks.empty();  // laid out by the host
    case FileState::Leftover:
        writeBytes(name, kept);
        writeBytes("hsc1A2B.tmp", "4");
        writeBytes("hscnote.tmp", "note");
        return true;
    case FileState::InheritedAccess: return inheritToFiles(".");
    case FileState::OwnAccessList: writeBytes(name, kept); return shareWithEveryone(name);
    case FileState::HeldOpen:
        writeBytes(name, kept);
        // As an editor, a backup or sync client or a scanner holds it: no delete sharing.
        heldOpen =
            CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return heldOpen != INVALID_HANDLE_VALUE;
    case FileState::Number:
    case FileState::Hidden:
    case FileState::ReadOnly:
    case FileState::StrayTemporary:
        writeBytes(name, kept);
        if (state == FileState::Hidden) SetFileAttributesA(name, FILE_ATTRIBUTE_HIDDEN);
        if (state == FileState::ReadOnly) SetFileAttributesA(name, FILE_ATTRIBUTE_READONLY);
        if (state == FileState::StrayTemporary) writeBytes("Highscore.hsc.tmp", "98");
        return true;
    case FileState::Link:
        if (!hostLinks.empty()) return true;  // already laid out by the host
        CreateDirectoryA("synced", nullptr);
        writeBytes("synced\\score", kept);
        return CreateSymbolicLinkA(name, "synced\\score", 0) != 0;
    case FileState::Directory:
        CreateDirectoryA(name, nullptr);
        writeBytes("Highscore.hsc\\keep", "x");
        return true;
    }
    return false;
}

const char* realFile(FileState state)
{
    return state == FileState::Link ? "synced\\score" : highScoreFileName;
}

}  // namespace

// For the rows laid out by the host: their folder for the plain write or the save.
bool enterHostFolder(FileState state, const char* which)
{
    const char* row = state == FileState::Link   ? "link"
                      : state == FileState::Pipe ? "pipe"
                                                 : "hardlink";
    return SetCurrentDirectoryA((hostLinks + "\\" + row + "\\" + which).c_str()) != 0;
}

// Lets go of the held-open row's handle.
void release()
{
    if (heldOpen != INVALID_HANDLE_VALUE) CloseHandle(heldOpen);
    heldOpen = INVALID_HANDLE_VALUE;
}

int main(int argc, char** argv)
{
    if (argc > 1) hostLinks = argv[1];
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    base = std::string(temp) + "snake_save_rules_" + std::to_string(GetCurrentProcessId());
    if (!CreateDirectoryA(base.c_str(), nullptr)) {
        std::printf("cannot make %s\n", base.c_str());
        return 1;
    }
    int passed = 0, failed = 0;
    for (const Row& row : rows) {
        std::string problems;
        // The plain write.
        const bool hostLink = (row.file == FileState::Link || row.file == FileState::HardLink ||
                               row.file == FileState::Pipe) &&
                              !hostLinks.empty();
        if (!(hostLink ? enterHostFolder(row.file, "plain") : enterFreshFolder()) ||
            !prepare(row.file)) {
            std::printf("SKIP %s: this system cannot lay it out\n", row.name);
            continue;
        }
        const std::string ownList = accessListOf(highScoreFileName);
        // The wide folder's row saves a first best into a new file and then a second one.
        for (const int best : {100, 345}) {
            if (best == 100 && row.file != FileState::WideFolder) continue;
            FILE* file = std::fopen(highScoreFileName, "w");
            if (file != nullptr) {
                std::fprintf(file, "%d\n", best);
                std::fclose(file);
            }
        }
        release();
        std::string note;
        const std::string plain = contentOf(realFile(row.file));
        const std::string plainList = accessListOf(highScoreFileName);
        if (row.file == FileState::InheritedAccess && !everyoneMayWrite(highScoreFileName)) {
            std::printf("SKIP %s: this system's new files take no entry from their folder\n",
                        row.name);
            continue;
        }
        if (plain != row.plain) {
            if (row.file == FileState::ReadOnly && plain == raised) {
                note = " (this system's plain write went through the read-only mark)";
            } else {
                problems += " plain write left " + shown(plain) + ";";
            }
        }
        if (row.file == FileState::OwnAccessList && accessListOf(highScoreFileName) != ownList) {
            problems += " the plain write lost the access list;";
        }
        if (row.file == FileState::HardLink && contentOf("other") != row.plain) {
            problems +=
                " after the plain write the other name holds " + shown(contentOf("other")) + ";";
        }
        // The game's save.
        if (!(hostLink ? enterHostFolder(row.file, "save") : enterFreshFolder()) ||
            !prepare(row.file)) {
            problems += " second layout failed;";
        }
        const std::set<std::string> before = entriesOf(".");
        const DWORD attributesBefore = GetFileAttributesA(realFile(row.file));
        const ULONGLONG indexBefore = fileIndexOf(realFile(row.file));
        if (row.file == FileState::WideFolder) {
            highScore = 100;
            saveHighScore();
            if (contentOf(highScoreFileName) != "100\r\n") {
                problems += " the first save left " + shown(contentOf(highScoreFileName)) + ";";
            }
        }
        highScore = 345;
        const DWORD saveStart = GetTickCount();
        saveHighScore();
        const DWORD saveMs = GetTickCount() - saveStart;
        release();
        // A save that waits on what stands there holds the game: it must return at once.
        if (saveMs > 1000) problems += " the save took " + std::to_string(saveMs) + " ms;";
        const std::string saved = contentOf(realFile(row.file));
        if (saved != row.saved) problems += " the save left " + shown(saved) + ";";
        std::set<std::string> expected = before;
        expected.insert(highScoreFileName);
        expected.erase("hsc1A2B.tmp");  // the save removes what an earlier one left
        if (entriesOf(".") != expected) problems += " the folder's entries changed;";
        // An ordinary file is replaced by a whole new one, never emptied first.
        if (row.file == FileState::Number && fileIndexOf(highScoreFileName) == indexBefore) {
            problems += " written in place where a fresh file could replace it;";
        }
        if (row.file == FileState::Hidden &&
            !(GetFileAttributesA(highScoreFileName) & FILE_ATTRIBUTE_HIDDEN)) {
            problems += " the hidden mark was lost;";
        }
        if (row.file == FileState::ReadOnly &&
            GetFileAttributesA(highScoreFileName) != attributesBefore) {
            problems += " the read-only file's attributes changed;";
        }
        if (row.file == FileState::Link && !hostLink &&
            !(GetFileAttributesA(highScoreFileName) & FILE_ATTRIBUTE_REPARSE_POINT)) {
            problems += " the link is no longer a link;";
        }
        if (row.file == FileState::StrayTemporary && contentOf("Highscore.hsc.tmp") != "98") {
            problems += " the stray file changed;";
        }
        if (row.file == FileState::Directory && contentOf("Highscore.hsc\\keep") != "x") {
            problems += " the directory's file changed;";
        }
        if (row.file == FileState::OwnAccessList && accessListOf(highScoreFileName) != ownList) {
            problems += " the access list was lost;";
        }
        if (row.file == FileState::InheritedAccess &&
            accessListOf(highScoreFileName) != plainList) {
            problems += " the new file's access list is not the plain write's;";
        }
        if (row.file == FileState::HardLink && contentOf("other") != row.saved) {
            problems += " the other name holds " + shown(contentOf("other")) + ";";
        }
        std::printf("%s %s: save %s, plain write %s;%s%s\n", problems.empty() ? "PASS" : "FAIL",
                    row.name, shown(saved).c_str(), shown(plain).c_str(),
                    !problems.empty() ? problems.c_str()
                    : note.empty()    ? " as the plain write, nothing else touched"
                                   : " kept, as the plain write on Windows; nothing else touched",
                    note.c_str());
        (problems.empty() ? passed : failed)++;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
