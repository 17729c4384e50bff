// SPDX-License-Identifier: MIT
// launcher.cpp: SphereSnakeLauncher.exe, what the Start-menu entry starts. The game keeps its
// best score ("Highscore.hsc") in its working folder; the launcher makes that folder the
// player's own, %LOCALAPPDATA%\Sphere Snake (created when missing), starts SphereSnake.exe
// from its own folder there, waits for it and ends with the game's exit code. The program
// started directly keeps its working folder.

// <windows.h> comes before the other Windows headers.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <string>

namespace {

int fail(const std::wstring& what)
{
    std::wstring text = what + L" (error " + std::to_wstring(GetLastError()) + L")";
    MessageBoxW(nullptr, text.c_str(), L"Sphere Snake", MB_OK | MB_ICONERROR);
    return 1;
}

// The folder of this program, with a trailing backslash.
bool ownFolder(std::wstring* folder)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return false;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    *folder = path.substr(0, slash + 1);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t localAppData[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                         SHGFP_TYPE_CURRENT, localAppData) != S_OK) {
        return fail(L"Cannot find the folder for local application data.");
    }
    std::wstring data = std::wstring(localAppData) + L"\\Sphere Snake";
    if (!CreateDirectoryW(data.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return fail(L"Cannot create the folder " + data + L".");
    }

    std::wstring folder;
    if (!ownFolder(&folder)) return fail(L"Cannot find the launcher's own folder.");
    std::wstring game = folder + L"SphereSnake.exe";
    std::wstring commandLine = L"\"" + game + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(game.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        data.c_str(), &startup, &process)) {
        return fail(L"Cannot start " + game + L".");
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
