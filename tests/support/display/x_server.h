// SPDX-License-Identifier: MIT
// x_server.h: a private X display for one test program: Xvfb for a display of a fixed size,
// Xorg with the dummy video driver (a config of tests/support/display/xorg) for a display whose
// mode really changes through XRandR, as a monitor's does, or GNOME's compositor (mutter
// headless, gnome_display.h) through its XWayland, as on the desktop most Linux players have.
//
// Both start the same way: the server gets "-displayfd N", writes its display number there once
// it accepts clients, and DISPLAY is pointed at it; stop() (and the destructor) ends it. Each
// test program gets its own server, so the programs can run in parallel. Xorg may refuse to
// start for an ordinary user (no console): the start fails, and unavailable() says whether a
// test should be skipped rather than failed. As root it must start.
#pragma once

#include "gnome_display.h"

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

// Xlib's display, without Xlib's macros.
struct _XDisplay;

class XServer {
public:
    XServer() = default;
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb with one screen of that size; false (with a reason in error()) when it cannot.
    bool startXvfb(int width = 1024, int height = 768, int depth = 24);
    // Starts Xorg with the dummy driver from the config file `configName` of
    // tests/support/display/xorg (its log in a scratch folder).
    bool startDummyXorg(const std::string& configName);
    // Starts mutter headless with a virtual monitor of that size and its XWayland, and sets
    // DISPLAY and XAUTHORITY; unavailable() where mutter is missing or cannot start here.
    bool startGnome(int width = 1024, int height = 768);
    void stop();

    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }
    // After a failed start: true when this user may not run the server here (not root), so that
    // the caller skips with error() instead of failing.
    bool unavailable() const { return !error_.empty() && unavailable_; }

private:
    bool launch(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                const std::string& endedEarly, const std::string& log = "");

    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    std::string logFolder_;
    bool unavailable_ = false;
    std::unique_ptr<GnomeDisplay> gnome_;
};

// The full path of a config file in tests/support/display/xorg.
std::string dummyXorgConfig(const std::string& configName);

// The mode the display's first active output runs now, read through XRandR; false when there
// is none.
bool outputMode(_XDisplay* display, int* width, int* height);
// Switches the display's first active output to a mode of that size, as a player does with
// xrandr; false when it has none or the server refuses.
bool setOutputMode(_XDisplay* display, int width, int height);
// Sets the screen's size, as `xrandr --fb WxH` does; false when the server did not take it.
bool setScreenSize(_XDisplay* display, int width, int height);

// A monitor as XRandR shows it: its output, the size it runs, its place on the screen, and
// whether X names it the primary one.
struct Monitor {
    std::string output;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool primary = false;
};
// The monitors that run a mode, in the order of the screen's outputs.
std::vector<Monitor> monitors(_XDisplay* display);
// The monitors as xrandr names them: "DUMMY1 1024x768+0+0, DUMMY0 800x600+1024+0 primary".
std::string describe(const std::vector<Monitor>& monitors);
