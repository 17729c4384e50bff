// SPDX-License-Identifier: MIT
// platform_doubles.h: the two platform calls the rules make, as doubles for programs that link
// the rules without a shell or a platform (the rules tests, the GL tests, the fuzz targets and
// the rules benchmark).
#pragma once

#include "shell/game_window.h"

// What GetTickCount returns; the program sets it.
extern DWORD fakeTickCount;
// Calls of requestQuit so far, and the window of the latest one.
extern int quitRequests;
extern const GameWindow* quitWindow;
