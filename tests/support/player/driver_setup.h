// SPDX-License-Identifier: MIT
// driver_setup.h: what the programs that drive the real game from outside (the soak, the exit
// stress, the probe) start with: the game's path made absolute (it runs in a folder of its
// own), a private Xvfb, a fresh scratch folder and the driver the outside player plays through.
//
//   DriverSetUp setUp;
//   if (!setUp.start("soak", argv[1], 800, 600)) return setUp.failure;
//   LinuxTarget target(setUp.program);
//   OutsidePlayer player(target, setUp.x, setUp.folder, setUp.folder);
#pragma once

#include "x_driver.h"
#include "x_server.h"

#include <string>

struct DriverSetUp {
    DriverSetUp() = default;
    // Removes the folder when it is empty (what a failed run leaves stays for a look).
    ~DriverSetUp();
    DriverSetUp(const DriverSetUp&) = delete;
    DriverSetUp& operator=(const DriverSetUp&) = delete;

    // Starts everything for the game `program` on a width x height screen; false after saying
    // on stderr, after `name`, what failed (then `failure` is the exit code to end with: 2 for
    // a program that is not there, 1 for the rest).
    bool start(const char* name, const char* program, int width, int height);

    std::string program;  // the game, by its absolute path
    XServer server;
    XDriver x;           // for the outside player
    std::string folder;  // a fresh temporary folder, the game's working folder
    int failure = 0;
};
