// SPDX-License-Identifier: MIT
// dummy_xorg.h: a private Xorg server with the dummy video driver, for the tests whose display
// must really change its mode (Xvfb has one fixed mode).
//
// Starts Xorg from one of the config files in tests/support/xorg (its log in a temporary
// folder), waits until it accepts clients, and points DISPLAY at it; the destructor ends it.
// GLX works there on Mesa's software renderer. Xorg may refuse to start for an ordinary user
// (no console, a config outside its folders): start() then fails, and unavailable() says
// whether a test should be skipped rather than failed.
#pragma once

#include <sys/types.h>
#include <string>

// Xlib's display, without Xlib's macros.
struct _XDisplay;

class DummyXorgServer {
public:
    DummyXorgServer() = default;
    ~DummyXorgServer() { stop(); }
    DummyXorgServer(const DummyXorgServer&) = delete;
    DummyXorgServer& operator=(const DummyXorgServer&) = delete;

    // Starts the server from the config file `configName` of tests/support/xorg and sets
    // DISPLAY; false (with a reason in error()) when it cannot.
    bool start(const std::string& configName);
    void stop();

    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }
    // After a failed start: true when the reason is that this user may not run Xorg here (not
    // root), so that the caller skips with error() instead of failing. As root it is false.
    bool unavailable() const { return !error_.empty() && unavailable_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    std::string logFolder_;
    bool unavailable_ = false;
};

// The full path of a config file in tests/support/xorg.
std::string dummyXorgConfig(const std::string& configName);

// The mode the display's first active output runs now, read through XRandR; false when there
// is none.
bool outputMode(_XDisplay* display, int* width, int* height);
// Switches the display's first active output to a mode of that size, as a player does with
// xrandr; false when it has none or the server refuses.
bool setOutputMode(_XDisplay* display, int width, int height);
// Sets the screen's size, as `xrandr --fb WxH` does; false when the server did not take it.
bool setScreenSize(_XDisplay* display, int width, int height);
