// SPDX-License-Identifier: MIT
// gnome_display.h: GNOME's compositor as a private display: mutter headless, a Wayland
// compositor with one virtual monitor, and its XWayland, for the tests of the game on the
// desktop most Linux players have.
//
// Starts `dbus-run-session -- mutter --headless --wayland --virtual-monitor WxH` with a runtime
// folder (XDG_RUNTIME_DIR), settings and caches of its own in a temporary folder, waits until its
// XWayland takes clients, and points DISPLAY and XAUTHORITY (the authority file mutter writes
// for its XWayland) at it; WAYLAND_DISPLAY stays unset, so SDL programs take XWayland as they do
// on GNOME. The destructor ends the compositor, its XWayland and its D-Bus, and removes the
// folder. Where mutter is missing or cannot start here, start() fails and unavailable() says
// that a test should skip with error() rather than fail.
#pragma once

#include <sys/types.h>
#include <string>

class GnomeDisplay {
public:
    GnomeDisplay() = default;
    ~GnomeDisplay() { stop(); }
    GnomeDisplay(const GnomeDisplay&) = delete;
    GnomeDisplay& operator=(const GnomeDisplay&) = delete;

    // Starts the compositor with a virtual monitor of that size and sets DISPLAY and XAUTHORITY;
    // false (with a reason in error()) when it cannot.
    bool start(int width = 1024, int height = 768);
    void stop();

    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }
    // After a failed start: true when mutter is not installed or could not start at all here.
    bool unavailable() const { return !error_.empty() && unavailable_; }

private:
    pid_t pid_ = -1;  // dbus-run-session, the leader of the compositor's process group
    std::string display_;
    std::string error_;
    std::string folder_;  // the runtime folder, settings and log
    std::string oldAuthority_;
    bool hadAuthority_ = false;
    bool unavailable_ = false;
};
