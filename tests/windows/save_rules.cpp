// SPDX-License-Identifier: MIT
// save_rules.cpp: the high-score save's rules on Windows (run under Wine by
// tools/test-windows-save.sh). Each row lays out what stands at "Highscore.hsc", saves 345
// once with a plain fopen("w") / fprintf / fclose and once with saveHighScore, each in a fresh
// folder, and checks the real file's content, its attributes, the link and the folder's
// other entries. Prints one line a row and "N passed, N failed"; exit code 0 when all passed.
//
//   save_rules.exe [LINK_FOLDER]
//
// Links made by Wine's CreateSymbolicLinkA are not followed by its file opens, so under Wine
// the script lays out the link row itself as a host symbolic link, twice, in LINK_FOLDER\plain
// and LINK_FOLDER\save, and checks afterwards that the links are still links. Wine run as
// root also lets the plain write through a read-only file, which Windows refuses; that row
// says so and is judged by the save alone.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "game/game_state.h"

namespace {

enum class FileState { Absent, Number, Hidden, ReadOnly, Link, Directory, StrayTemporary };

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
};

std::string base;  // the folder the rows' folders are made in
int folderCount = 0;
std::string hostLinks;  // the host-made link layouts, if given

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
    if (attributes == INVALID_FILE_ATTRIBUTES) return "<missing>";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "<directory>";
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return "<unreadable>";
    std::string content;
    int c;
    while ((c = std::fgetc(file)) != EOF) content += static_cast<char>(c);
    std::fclose(file);
    return content;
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

// For the link row laid out by the host: its folder for the plain write or the save.
bool enterLinkFolder(const char* which)
{
    return SetCurrentDirectoryA((hostLinks + "\\" + which).c_str()) != 0;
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
        const bool hostLink = row.file == FileState::Link && !hostLinks.empty();
        if (!(hostLink ? enterLinkFolder("plain") : enterFreshFolder()) || !prepare(row.file)) {
            std::printf("SKIP %s: this system cannot lay it out\n", row.name);
            continue;
        }
        FILE* file = std::fopen(highScoreFileName, "w");
        if (file != nullptr) {
            std::fprintf(file, "%d\n", 345);
            std::fclose(file);
        }
        std::string note;
        if (contentOf(realFile(row.file)) != row.plain) {
            if (row.file == FileState::ReadOnly && contentOf(realFile(row.file)) == raised) {
                note = " (this system's plain write went through the read-only mark)";
            } else {
                problems += " plain write left " + contentOf(realFile(row.file)) + ";";
            }
        }
        // The game's save.
        if (!(hostLink ? enterLinkFolder("save") : enterFreshFolder()) || !prepare(row.file)) {
            problems += " second layout failed;";
        }
        const std::set<std::string> before = entriesOf(".");
        const DWORD attributesBefore = GetFileAttributesA(realFile(row.file));
        highScore = 345;
        saveHighScore();
        const std::string saved = contentOf(realFile(row.file));
        if (saved != row.saved) problems += " the save left " + saved + ";";
        std::set<std::string> expected = before;
        expected.insert(highScoreFileName);
        if (entriesOf(".") != expected) problems += " the folder's entries changed;";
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
        std::printf("%s %s:%s%s\n", problems.empty() ? "PASS" : "FAIL", row.name,
                    !problems.empty() ? problems.c_str()
                    : note.empty()    ? " as the plain write, nothing else touched"
                                   : " kept, as the plain write on Windows; nothing else touched",
                    note.c_str());
        (problems.empty() ? passed : failed)++;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
