// SPDX-License-Identifier: MIT
// post_to_game.cpp: another Windows program acting on the running game's window, found by its
// class "OpenGL":
//   PostToGame switch     posts WM_USER + 1, the request to switch between full screen and a window
//   PostToGame minimise   posts WM_SYSCOMMAND SC_MINIMIZE, as the window's minimise button does
//   PostToGame restore    posts WM_SYSCOMMAND SC_RESTORE, as a click on the minimised window does
//   PostToGame wait <file>  prints "watching process <id>" once it holds the game's process,
//                         waits for it to end and writes "exit <code>" to <file>: the exit
//                         code Windows gives it (under Wine, the Linux process
//                         of a program that has ended can still be killed by Wine's server when
//                         a loaded machine lets it linger, which hides the code)
// Exit code 0 when the message was posted (or the exit code written), 1 when no such window
// exists, 2 when posting (or waiting) failed, 3 for an unknown command.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    UINT message = 0;
    WPARAM wParam = 0;
    if (argc == 2 && std::strcmp(argv[1], "switch") == 0) {
        message = WM_USER + 1;
    } else if (argc == 2 && std::strcmp(argv[1], "minimise") == 0) {
        message = WM_SYSCOMMAND;
        wParam = SC_MINIMIZE;
    } else if (argc == 2 && std::strcmp(argv[1], "restore") == 0) {
        message = WM_SYSCOMMAND;
        wParam = SC_RESTORE;
    } else if (!(argc == 3 && std::strcmp(argv[1], "wait") == 0)) {
        std::printf("usage: PostToGame switch|minimise|restore|wait <file>\n");
        return 3;
    }
    HWND game = FindWindowA("OpenGL", nullptr);
    if (game == nullptr) {
        std::printf("no window of class \"OpenGL\"\n");
        return 1;
    }
    if (message == 0) {
        DWORD processId = 0;
        GetWindowThreadProcessId(game, &processId);
        HANDLE process =
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        DWORD code = 0;
        if (process != nullptr) {
            std::printf("watching process %lu\n", processId);
            std::fflush(stdout);
        }
        if (process == nullptr || WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process, &code)) {
            std::printf("cannot wait for process %lu: error %lu\n", processId, GetLastError());
            return 2;
        }
        CloseHandle(process);
        FILE* file = std::fopen(argv[2], "w");
        if (file == nullptr || std::fprintf(file, "exit %lu\n", code) < 0 ||
            std::fclose(file) != 0) {
            std::printf("cannot write %s\n", argv[2]);
            return 2;
        }
        return 0;
    }
    if (!PostMessageA(game, message, wParam, 0)) {
        std::printf("PostMessageA failed: error %lu\n", GetLastError());
        return 2;
    }
    std::printf("%s posted to window %p\n", argv[1], static_cast<void*>(game));
    return 0;
}
