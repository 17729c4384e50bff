// SPDX-License-Identifier: MIT
// save_file_windows.cpp: the high-score file's calls on Windows, in wide characters.
#include "game/save_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <aclapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// How often and how long apart a refused replacement is tried again: Windows will not replace
// a file another program holds open (an editor, a backup or sync client, a scanner), and the
// handles of backups, scanners and indexers are short-lived.
const int refusedRetries = 5;
const DWORD refusedRetryMs = 50;

// The name in the wide characters Windows stores it in; the name itself is ASCII.
std::wstring wide(const char* name)
{
    return std::wstring(name, name + std::char_traits<char>::length(name));
}

// The file a path finally names, through any symbolic links; the path itself when it names
// nothing yet. Wide throughout: a folder named in letters outside the ANSI code page (the
// account's name in %LOCALAPPDATA%) comes back whole, where the ANSI call gives '?'.
std::wstring realLocation(const std::wstring& path)
{
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::vector<wchar_t> finalPath(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(
        handle, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
    if (length >= finalPath.size()) {
        finalPath.resize(length + 1);
        length = GetFinalPathNameByHandleW(
            handle, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    if (length == 0 || length >= finalPath.size()) {
        return path;
    }
    return std::wstring(finalPath.data(), length);
}

std::wstring folderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return L".";
    }
    return path.substr(0, slash + 1);
}

// The file's access list as it is stored, or "" when it cannot be read.
std::string accessListOf(const wchar_t* path)
{
    PACL list = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, NULL, NULL, &list,
                              NULL, &descriptor) != ERROR_SUCCESS) {
        return std::string();
    }
    std::string bytes = list != NULL
                            ? std::string(reinterpret_cast<const char*>(list), list->AclSize)
                            : std::string("none");
    LocalFree(descriptor);
    return bytes;
}

// MoveFileExW, tried again for a short while when refused: a file held open elsewhere gives
// access denied (or a sharing violation), as a delete the player may not make does.
bool moveOver(const std::wstring& from, const std::wstring& to)
{
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (attempt == refusedRetries ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
             error != ERROR_LOCK_VIOLATION)) {
            return false;
        }
        Sleep(refusedRetryMs);
    }
}

// The file's owner is the user this process runs as.
bool ownedByPlayer(const std::wstring& path)
{
    PSID owner = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              NULL, NULL, NULL, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool mine = false;
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, NULL, 0, &size);
        std::vector<BYTE> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
            mine = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) != 0;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return mine;
}

// True for a name GetTempFileNameW gives the fresh files: "hsc", one to four hexadecimal
// digits, ".tmp".
bool isFreshName(const std::wstring& name)
{
    if (name.size() < 8 || name.size() > 11) return false;
    const size_t digits = name.size() - 7;
    if (_wcsnicmp(name.c_str(), L"hsc", 3) != 0 ||
        _wcsicmp(name.c_str() + 3 + digits, L".tmp") != 0) {
        return false;
    }
    return name.find_first_not_of(L"0123456789abcdefABCDEF", 3) == 3 + digits;
}

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L  // newer SDKs name it; MinGW's headers lack it
#endif

// A disk or quota that is full.
bool diskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ||
           error == ERROR_DISK_QUOTA_EXCEEDED;
}

}  // namespace

FILE* openScoreForReading(const char* name)
{
    return _wfopen(wide(name).c_str(), L"r");
}

// In the real file's folder, where the fresh files are made; a file, not a folder, with no
// second name, owned by the player.
void removeLeftovers(const char* name)
{
    const std::wstring folder = folderOf(realLocation(wide(name)));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"hsc*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring path = folder + found.cFileName;
        if (isFreshName(found.cFileName) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ownedByPlayer(path)) {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A symbolic link is written in place; a directory, a file with the read-only attribute or
// one the player may not open for writing is unwritable, and so is what is no file at all (a
// host's pipe under Wine, which has no attributes); a file with a second name is written in
// place.
void findSaveTarget(const char* name, SaveTarget* target)
{
    // A symbolic link is opened through the system, which checks it as for a plain open;
    // Wine shows a host's links as the files they name, which are then found through them.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(name).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
            target->path = wide(name);
            target->kind = TARGET_IN_PLACE;
            return;
        }
    }
    target->path = realLocation(wide(name));
    target->attributes = GetFileAttributesW(target->path.c_str());
    if (target->attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        target->kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                           ? TARGET_ABSENT
                           : TARGET_UNWRITABLE;
        return;
    }
    if (target->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        target->kind = TARGET_UNWRITABLE;
        return;
    }
    // Opening for writing tells whether the player may write it, without changing it.
    HANDLE probe = CreateFileW(target->path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (probe == INVALID_HANDLE_VALUE) {
        target->kind = TARGET_UNWRITABLE;
        return;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool secondName =
        GetFileInformationByHandle(probe, &information) && information.nNumberOfLinks > 1;
    target->kind = GetFileType(probe) != FILE_TYPE_DISK ? TARGET_UNWRITABLE
                   : secondName                         ? TARGET_IN_PLACE
                                                        : TARGET_REPLACEABLE;
    CloseHandle(probe);
}

// The fresh file (GetTempFileNameW's "hsc*.tmp" beside the real one, created as a plain
// create would, its access list from the folder) takes the old file's hidden, system and
// archive marks, and replaces it with MoveFileExW, written through. Where its access list
// differs from the old file's (entries given to the file itself rather than taken from the
// folder), it would not be like the old one: it goes again.
ReplaceResult replaceWithFreshFile(const SaveTarget& target)
{
    wchar_t temporary[MAX_PATH];
    if (GetTempFileNameW(folderOf(target.path).c_str(), L"hsc", 0, temporary) == 0) {
        return diskFull(GetLastError()) ? REPLACE_KEPT_OLD : REPLACE_IN_PLACE;
    }
    FILE* file = _wfopen(temporary, L"w");
    if (file == nullptr) {
        DeleteFileW(temporary);
        return REPLACE_IN_PLACE;
    }
    const bool written = writeScore(file);
    if (std::fclose(file) != 0 || !written) {
        DeleteFileW(temporary);
        return REPLACE_KEPT_OLD;
    }
    if (target.kind != TARGET_ABSENT) {
        if (accessListOf(temporary) != accessListOf(target.path.c_str())) {
            DeleteFileW(temporary);
            return REPLACE_IN_PLACE;
        }
        SetFileAttributesW(temporary,
                           target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                FILE_ATTRIBUTE_ARCHIVE));
    }
    if (!moveOver(temporary, target.path)) {
        DeleteFileW(temporary);
        return REPLACE_IN_PLACE;
    }
    return REPLACE_DONE;
}

// _wfopen("w") on the real file, as the plain write does.
void writeInPlace(const SaveTarget& target)
{
    FILE* file = _wfopen(target.path.c_str(), L"w");
    if (file != nullptr) {
        writeScore(file);
        std::fclose(file);
    }
}
