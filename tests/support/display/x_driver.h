// SPDX-License-Identifier: MIT
// x_driver.h: what another program on the same X display can do with a program's windows: find
// them by title, read their place and size, type on the keyboard (XTest), take screenshots, send
// window messages, and close, minimise and restore them as a window manager would.
#pragma once

#include "clock.h"
#include "picture.h"

// Xlib's own header stays out of the tests (its macros clash with GoogleTest's names).
struct _XDisplay;
using XWindow = unsigned long;  // an X window id
using XKey = unsigned long;     // a key symbol, XK_... from <X11/keysym.h>

#include <cstdint>
#include <string>
#include <vector>

// The place and size of a window's own area (for the game: its client area), on the screen.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

class XDriver {
public:
    XDriver() = default;
    ~XDriver() { close(); }
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // Connects to the display DISPLAY names; false when it cannot or XTest is missing.
    bool open();
    void close();
    _XDisplay* display() const { return display_; }

    // The viewable windows (with viewableOnly false: all windows), at any depth below the root,
    // whose title (_NET_WM_NAME, else WM_NAME) is `title`; a window manager's frames are looked
    // through.
    std::vector<XWindow> windowsTitled(const std::string& title, bool viewableOnly = true);
    // The first of them, or 0.
    XWindow findWindow(const std::string& title, bool viewableOnly = true);
    // A window's title, "" when it has none.
    std::string titleOf(XWindow window);
    // The largest viewable child of a window (by area), or 0 when none is viewable.
    XWindow largestViewableChild(XWindow window);
    // True while the window exists (viewable or not).
    bool exists(XWindow window);
    // The window's class (the class part of WM_CLASS), or "" when it has none.
    std::string windowClass(XWindow window);
    bool geometry(XWindow window, WindowGeometry* out);
    // The icon of that size the window hands to X (_NET_WM_ICON), as ARGB values row by row;
    // false when it has none of that size.
    bool icon(XWindow window, int size, std::vector<uint32_t>* argb);
    // True when the window's _NET_WM_STATE holds the named state (e.g. "_NET_WM_STATE_FULLSCREEN").
    bool hasState(XWindow window, const char* stateName);

    // Gives the window the keyboard focus and puts the pointer on it, as a click would.
    void focus(XWindow window);
    // Presses and releases a key (by key symbol, e.g. XK_space), holding it holdMs.
    void tapKey(XKey key, int holdMs = 40);
    void pressKey(XKey key);
    void releaseKey(XKey key);

    // Reads the window's pixels (those on the screen: a window reaching past the screen's
    // right or bottom edge is cut there); false when the window is not viewable or has gone.
    // With `rows` at 0 or more only that many rows from `firstRow` on are read (quick enough to
    // poll).
    bool screenshot(XWindow window, Shot* out, int firstRow = 0, int rows = -1);

    // The game's screen-mode switch message (WM_USER + 1) sent from outside, as a client message
    // of the game's own type to the game window.
    void sendSwitchScreenMode(XWindow window);
    // A client message of any type (an atom's name) and format (8, 16 or 32) to the window,
    // its data the three longs l0, l1, l2: what another program may send it, junk included.
    void sendMessage(XWindow window, const char* type, int format, long l0, long l1, long l2);
    // WM_PROTOCOLS with WM_DELETE_WINDOW: the close button of a window manager.
    void closeAsWindowManager(XWindow window);
    // Asks the window manager to minimise (iconify) the window; without a window manager,
    // unmaps it as one would.
    void minimise(XWindow window);
    // Asks the window manager to bring the window back (_NET_ACTIVE_WINDOW) and maps it.
    void restore(XWindow window);
    // The outermost window around `window` below the root (a window manager's frame, or the
    // window itself when it has none): its place and size.
    bool frameGeometry(XWindow window, WindowGeometry* out);
    // Opens a window of another program with this title, maps it and asks the window manager
    // to make it the active one (as a click on it or Alt+Tab would); closeWindow ends it. Given
    // a place (left, top), the window is put there, else where the manager puts it.
    XWindow openOtherWindow(const std::string& title, int left = -1, int top = -1);
    // The window that has the keyboard focus (0 when none, or pointer root).
    XWindow inputFocus();
    // The window the window manager has made the active one (_NET_ACTIVE_WINDOW), 0 when none.
    XWindow activeWindow();
    void closeWindow(XWindow window);

    // Follows the window's going: once watchGoing has been called for it, windowWent reads the
    // events that came (waiting up to waitMs for one) and is true once the window has been
    // unmapped or destroyed since.
    void watchGoing(XWindow window);
    bool windowWent(XWindow window, int waitMs);

    // Waits until a window manager manages new windows: it maps a probe window of its own
    // (asking again while the manager is still starting and drops requests) and sees it shown.
    bool waitForWindowManager(int timeoutMs);

    // The last X error seen (windows can vanish between two requests), 0 when none.
    int lastError() const;

private:
    void collect(XWindow parent, const std::string& title, bool viewableOnly,
                 std::vector<XWindow>* found);
    void sendClientMessage(XWindow target, XWindow about, unsigned long type, int format, long mask,
                           long l0, long l1, long l2);
    unsigned long atom(const char* name);

    _XDisplay* display_ = nullptr;
};
