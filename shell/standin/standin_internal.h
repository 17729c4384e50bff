// SPDX-License-Identifier: MIT
// standin_internal.h: the stand-in's own records, shared by its source files only.
//
// A window handle (HWND) is the address of a StandinWindow, its device context (HDC) is the
// same address, and a rendering context (HGLRC) is the address of a StandinContext. Every
// handle that comes in is checked against the live lists before it is used.
#pragma once

#include "shell/winapi.h"

#include <SDL.h>

// The frame that AdjustWindowRectEx adds for a captioned window, and that CreateWindowExA
// takes off again to size the client area: a 4-pixel border on the sides and the bottom,
// and a 23-pixel caption above a 4-pixel border at the top.
constexpr int STANDIN_FRAME_SIDE = 4;
constexpr int STANDIN_FRAME_CAPTION = 23;
constexpr int STANDIN_FRAME_TOP = STANDIN_FRAME_CAPTION + STANDIN_FRAME_SIDE;

// The GL buffer sizes a window is created with (the X visual is chosen at creation).
struct StandinGlSizes {
    int depth;
    int stencil;
    int alpha;
};

struct StandinWindow {
    SDL_Window* sdl;        // the SDL window, the client area
    Uint32 sdlId;           // SDL's window id, to route events
    unsigned long xWindow;  // the X window id, to accept client messages
    WNDPROC procedure;      // the class procedure
    LONG_PTR userData;      // the GWLP_USERDATA slot
    DWORD style;
    DWORD exStyle;
    bool shownOnce;                       // ShowWindow has shown it at least once
    int pixelFormat;                      // 0 until SetPixelFormat
    PIXELFORMATDESCRIPTOR chosenRequest;  // the request ChoosePixelFormat saw last
    StandinGlSizes glSizes;               // what the SDL window was created with
    bool coversMonitor;                   // a full-screen pop-up over the switched monitor
};

struct StandinContext {
    SDL_GLContext sdl;
    StandinWindow* window;  // the window it was created for; null once that is destroyed
};

// Video start-up: SDL's video subsystem, started at first need; false when there is no display.
bool standinEnsureVideo();

// Window lookup.
StandinWindow* standinFindWindow(HWND handle);
StandinWindow* standinWindowFromSdlId(Uint32 id);
StandinWindow* standinWindowFromX(unsigned long xWindow);
StandinWindow* standinFirstWindow();

// Sets SDL's GL attributes for a window's buffers before an SDL window or context is made.
void standinApplyGlSizes(const StandinGlSizes& sizes);
// The default sizes every window starts with; they satisfy the game's request.
StandinGlSizes standinDefaultGlSizes();
// Re-creates the SDL window of `window` with new GL sizes (before it has a context).
bool standinRecreateSdlWindow(StandinWindow* window, const StandinGlSizes& sizes);
// Forgets the contexts of a window that is being destroyed.
void standinDetachContexts(StandinWindow* window);

// Messages: calls a window's procedure directly (a sent message).
LRESULT standinSend(StandinWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message (hwnd may be null: a thread message).
void standinPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops the queued messages of a window.
void standinDropMessages(HWND window);

// Keys: the virtual-key code of an SDL key, or 0 when the game's keyboard has none for it;
// `numLock` tells what the keypad's keys are.
UINT standinVirtualKey(const SDL_Keysym& key, bool numLock);
// True when the key is one of the keypad's that NumLock changes.
bool standinNumLockKey(SDL_Scancode scancode);
// NumLock's state as the display has it now (an X server's lock; elsewhere SDL's own record).
bool standinNumLockOn(SDL_Window* window);

// Client messages from other programs: reads an SDL_SYSWMEVENT; true with the message when it
// is one of ours for one of our windows.
bool standinReadRemoteMessage(const SDL_Event& event, HWND* window, UINT* message, WPARAM* wParam,
                              LPARAM* lParam);
// The X window id of an SDL window (0 when it is not an X window).
unsigned long standinXWindowOf(SDL_Window* window);

// The full screen a successful ChangeDisplaySettingsA put in force, for pop-up windows; null
// while none is.
struct StandinFullScreen {
    SDL_Rect monitor;      // the switched monitor on the screen, which a pop-up window covers
    bool sdlSwitches;      // no XRandR under SDL: SDL switches, for an SDL full-screen window,
    SDL_DisplayMode mode;  // to this mode of its display 0
};
const StandinFullScreen* standinFullScreen();
// Takes every SDL full-screen window out of full screen, which gives the desktop's mode back.
void standinLeaveFullScreen();
// A window over the switched monitor lost the focus, was minimised (or destroyed) or was
// restored: out of the way with the desktop's mode, or back over the monitor switched again.
void standinFullScreenFocusLost(StandinWindow* window);
void standinFullScreenMinimised(StandinWindow* window);
void standinFullScreenRestored(StandinWindow* window);

// The display-mode watcher: started first thing in main, while the process is one thread
// (display_mode.cpp). Without it the stand-in works the same, only a crash keeps the mode.
void standinStartDisplayWatcher();
// What a switch of the primary monitor came to.
enum class StandinSwitch {
    Done,     // the monitor runs that size now (XWayland: for this program)
    Refused,  // the display would not run it
    NoMode,   // the monitor offers no mode of that size and depth
    NotX,     // no X server with XRandR 1.2 under SDL: SDL alone switches, at the window's show
};
// Switches the primary monitor's CRTC to a mode of width x height through XRandR and reads back
// what it runs, on SDL's own connection; the monitor's corner on the screen in `corner`. The
// watcher learns the desktop's mode before.
StandinSwitch standinSwitchDisplay(int width, int height, int bitsPerPixel, SDL_Point* corner);
// Gives the desktop its mode back on every CRTC the stand-in switched that still runs the
// game's size.
void standinRestoreDesktopMode();
// Where the screen coordinates of windows start: the primary monitor's corner, as on Windows.
SDL_Point standinScreenOrigin();

// The class icon: the handle LoadImageA gives for icon 101, and its SDL surface.
HICON standinIconHandle();
SDL_Surface* standinIconSurface();

// The icon's pixels: STANDIN_ICON_SIZE x STANDIN_ICON_SIZE pixels of 4 bytes (red, green,
// blue, alpha), rows from the top (icon.cpp, which may be regenerated from the real icon).
constexpr int STANDIN_ICON_SIZE = 32;
const unsigned char* standinIconPixels();
