// SPDX-License-Identifier: MIT
// driver_setup.cpp: the common start of the programs that drive the real game from outside.
#include "driver_setup.h"

#include "files.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

bool DriverSetUp::start(const char* name, const char* game, int width, int height)
{
    char path[PATH_MAX];
    if (realpath(game, path) == nullptr) {
        std::fprintf(stderr, "%s: no such program: %s\n", name, game);
        failure = 2;
        return false;
    }
    program = path;
    failure = 1;
    if (!server.startXvfb(width, height, 24)) {
        std::fprintf(stderr, "%s: %s\n", name, server.error().c_str());
        return false;
    }
    folder = makeTemporaryFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "%s: cannot make a temporary folder\n", name);
        return false;
    }
    // Windows come and go while the driver looks at them: it notes such errors and goes on.
    if (!x.open()) {
        std::fprintf(stderr, "%s: cannot open %s (or it has no XTest)\n", name,
                     server.display().c_str());
        return false;
    }
    failure = 0;
    return true;
}

DriverSetUp::~DriverSetUp()
{
    if (!folder.empty()) rmdir(folder.c_str());
}
