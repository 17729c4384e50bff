// SPDX-License-Identifier: MIT
// xvfb.cpp: starting and ending a private Xvfb for a test program.
#include "xvfb.h"

#include "x_server_launch.h"

#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

bool XvfbServer::start(int width, int height, int depth)
{
    // Ends any earlier server and clears display_, so a second start never leaves two running.
    stop();
    char screen[64];
    std::snprintf(screen, sizeof screen, "%dx%dx%d", width, height, depth);
    std::string number;
    XServerLaunch launch =
        launchXServer("Xvfb", {"-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, 15000,
                      &pid_, &number, &error_);
    // On Failed, launchXServer's own text in error_ is kept; only these two cases get a message
    // here.
    if (launch == XServerLaunch::TimedOut) error_ = "Xvfb did not report a display within 15 s";
    if (launch == XServerLaunch::EndedEarly)
        error_ = "Xvfb ended before it was ready (is it installed?)";
    if (launch != XServerLaunch::Ready) {
        // Ends a process that was started but never got ready, and resets pid_ to -1.
        stop();
        return false;
    }
    display_ = ":" + number;
    // Overwrites DISPLAY so that later clients in this process reach this server, e.g. number "5"
    // gives ":5".
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XvfbServer::stop()
{
    stopXServer(&pid_);
    display_.clear();
}
