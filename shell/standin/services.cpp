// SPDX-License-Identifier: MIT
// services.cpp: SDL start-up, message boxes, the display mode, the cursor, the icon and the
// tick count.
#include "shell/standin/standin_internal.h"

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

bool fullScreenActive = false;  // a ChangeDisplaySettingsA switch is in force
StandinFullScreen fullScreen;   // and what it switched
int cursorCount = 0;  // the cursor is shown while this is >= 0
int iconRecord;       // the address is the icon's handle
SDL_Surface* iconSurface = nullptr;

// True when SDL's display mode has the bits the request asks for (24 and 32 are one depth:
// X servers run 32-bit pixels at depth 24).
bool depthMatches(const SDL_DisplayMode& mode, const DEVMODEA& request)
{
    if ((request.dmFields & DM_BITSPERPEL) == 0 || request.dmBitsPerPel == 0) return true;
    int have = SDL_BITSPERPIXEL(mode.format);
    int want = static_cast<int>(request.dmBitsPerPel);
    if (have == 24) have = 32;
    if (want == 24) want = 32;
    return have == want;
}

bool sizeMatches(const SDL_DisplayMode& mode, const DEVMODEA& request)
{
    return ((request.dmFields & DM_PELSWIDTH) == 0 ||
            mode.w == static_cast<int>(request.dmPelsWidth)) &&
           ((request.dmFields & DM_PELSHEIGHT) == 0 ||
            mode.h == static_cast<int>(request.dmPelsHeight));
}

// A hang-up (the terminal closed) is a termination request like SIGTERM, which SDL turns into
// SDL_QUIT: the game closes its window and the display gets its mode back.
void hangUpAsTermination(int)
{
    raise(SIGTERM);
}

// SDL catches SIGINT and SIGTERM when it starts (unless the caller set them otherwise); a
// SIGHUP left at its default is passed on to SDL's SIGTERM handler.
void catchHangUp()
{
    struct sigaction hangUp, terminate;
    if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_DFL) return;
    if (sigaction(SIGTERM, nullptr, &terminate) != 0 || terminate.sa_handler == SIG_DFL ||
        terminate.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction forward {};
    forward.sa_handler = hangUpAsTermination;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGHUP, &forward, nullptr);
}

}  // namespace

bool standinEnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // One close request per click: SDL_QUIT only for termination signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window that loses the focus (Alt+Tab, another window raised) is minimised
    // and the desktop's mode comes back; restored, it switches again. SDL does it for its own
    // full-screen windows; the stand-in for those over a monitor it switched.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    catchHangUp();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

const StandinFullScreen* standinFullScreen()
{
    return fullScreenActive ? &fullScreen : nullptr;
}

// ---------------------------------------------------------------- message boxes

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    bool yesNo = (type & 0x0F) == MB_YESNO;
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
         "OK"},
    };
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (type & 0xF0) {
    case 0x10:  // MB_ICONHAND
        flags |= SDL_MESSAGEBOX_ERROR;
        break;
    case MB_ICONEXCLAMATION: flags |= SDL_MESSAGEBOX_WARNING; break;
    default:  // MB_ICONQUESTION, MB_ICONASTERISK and none
        flags |= SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    SDL_MessageBoxData box{};
    box.flags = flags;
    box.title = caption ? caption : "Error";
    box.message = text ? text : "";
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButton;
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0) {
        // No box could be shown (no display): say it on stderr and answer No / OK.
        std::fprintf(stderr, "%s: %s\n", box.title, box.message);
        return yesNo ? IDNO : IDOK;
    }
    return answer;
}

// ---------------------------------------------------------------- display mode and cursor

// A full-screen request switches the primary monitor at once, and succeeds only when it then
// runs the mode (on XWayland, which switches per program, runs it for this program). A pop-up
// window made after it covers that monitor (CreateWindowExA); minimised or out of the focus it
// gives the desktop its mode back, restored it switches again. Without XRandR, SDL switches
// when the pop-up shows and gives the mode back when it goes.
LONG ChangeDisplaySettingsA(DEVMODEA* request, DWORD)
{
    if (request == nullptr) {
        // The default mode back, also while a full-screen window is still there: it stays
        // where it is, as a borderless window on the desktop's mode.
        fullScreenActive = false;
        standinLeaveFullScreen();
        standinRestoreDesktopMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!standinEnsureVideo()) return DISP_CHANGE_FAILED;
    // A size the request leaves out is the desktop's.
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    DWORD fields = request->dmFields;
    int width = (fields & DM_PELSWIDTH) ? static_cast<int>(request->dmPelsWidth) : desktop.w;
    int height = (fields & DM_PELSHEIGHT) ? static_cast<int>(request->dmPelsHeight) : desktop.h;
    int bits = (fields & DM_BITSPERPEL) ? static_cast<int>(request->dmBitsPerPel) : 0;
    SDL_Point corner{0, 0};
    switch (standinSwitchDisplay(width, height, bits, &corner)) {
    case StandinSwitch::Done:
        fullScreen = StandinFullScreen{{corner.x, corner.y, width, height}, false, {}};
        fullScreenActive = true;
        return DISP_CHANGE_SUCCESSFUL;
    case StandinSwitch::Refused: return DISP_CHANGE_FAILED;
    case StandinSwitch::NoMode: return DISP_CHANGE_BADMODE;
    case StandinSwitch::NotX: break;
    }
    // SDL switches: the first mode of that size and depth, whatever its refresh rate (SDL lists
    // the fastest first).
    SDL_DisplayMode mode;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && sizeMatches(mode, *request) &&
            depthMatches(mode, *request)) {
            fullScreen = StandinFullScreen{{0, 0, mode.w, mode.h}, true, mode};
            fullScreenActive = true;
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_BADMODE;
}

void standinFullScreenFocusLost(StandinWindow* window)
{
    if (!window->coversMonitor || !fullScreenActive ||
        (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED)) {
        return;
    }
    SDL_MinimizeWindow(window->sdl);
    standinRestoreDesktopMode();
}

void standinFullScreenMinimised(StandinWindow* window)
{
    if (window->coversMonitor) standinRestoreDesktopMode();
}

void standinFullScreenRestored(StandinWindow* window)
{
    if (!window->coversMonitor || !fullScreenActive) return;
    SDL_Point corner;
    if (standinSwitchDisplay(fullScreen.monitor.w, fullScreen.monitor.h, 0, &corner) !=
        StandinSwitch::Done) {
        return;  // the desktop keeps its mode; the window stays where it is
    }
    fullScreen.monitor.x = corner.x;
    fullScreen.monitor.y = corner.y;
    SDL_SetWindowPosition(window->sdl, corner.x, corner.y);
    SDL_RaiseWindow(window->sdl);
}

int ShowCursor(BOOL show)
{
    cursorCount += show ? 1 : -1;
    if (standinEnsureVideo()) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

// ---------------------------------------------------------------- icon

HICON standinIconHandle()
{
    return reinterpret_cast<HICON>(&iconRecord);
}

SDL_Surface* standinIconSurface()
{
    if (iconSurface == nullptr) {
        iconSurface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<unsigned char*>(standinIconPixels()), STANDIN_ICON_SIZE, STANDIN_ICON_SIZE,
            32, STANDIN_ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
    }
    return iconSurface;
}

// ---------------------------------------------------------------- time

DWORD GetTickCount(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    return static_cast<DWORD>(ms);  // modulo 2^32
}
