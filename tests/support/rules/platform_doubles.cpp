// SPDX-License-Identifier: MIT
// platform_doubles.cpp: GetTickCount and requestQuit as scripted by the program that links them.
#include "platform_doubles.h"

DWORD fakeTickCount;
int quitRequests;
const GameWindow* quitWindow;

DWORD GetTickCount(void)
{
    return fakeTickCount;
}

void requestQuit(const GameWindow& window)
{
    ++quitRequests;
    quitWindow = &window;
}
