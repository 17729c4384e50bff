// SPDX-License-Identifier: MIT
// x_server_launch.h: forking a private X server and waiting until it takes clients.
//
// Both private servers (Xvfb, Xorg with the dummy driver) start the same way: the server gets
// "-displayfd N" and writes its display number to that pipe once it accepts clients.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

enum class XServerLaunch {
    Ready,       // the server reported its display number
    Failed,      // pipe or fork failed; the reason is in *error
    TimedOut,    // no display number within the time allowed
    EndedEarly,  // the server closed the pipe before it reported a number
};

// Runs `program` (looked up on PATH) as "program -displayfd N args...", its standard streams on
// /dev/null, and waits up to `timeoutMs` for the display number. *pid is the server's process
// (-1 when none was started); the caller ends it when the launch did not succeed. On Ready,
// *number holds the display number without the colon.
XServerLaunch launchXServer(const std::string& program, const std::vector<std::string>& args,
                            int timeoutMs, pid_t* pid, std::string* number, std::string* error);

// Ends a server started by launchXServer (SIGTERM, then waits for it) and sets *pid to -1.
void stopXServer(pid_t* pid);
