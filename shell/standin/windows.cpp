// SPDX-License-Identifier: MIT
// windows.cpp: window classes and windows over SDL windows.
#include "shell/standin/standin_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A registered class: CreateWindowExA copies its procedure into each new window and checks its
// icon, and its atom lets the class be found by a MAKEINTRESOURCE value as well as by name.
struct WindowClass {
    std::string name;
    WNDPROC procedure;
    HINSTANCE instance;
    HICON icon;
    ATOM atom;
};

// findClass returns pointers into this vector, and push_back or erase can move its elements, so
// such a pointer is only used before the next registration or unregistration.
std::vector<WindowClass> classes;
ATOM nextAtom = 0xC000;  // class atoms live in the range the platform uses for them
// The live windows: every record is made with new in CreateWindowExA and deleted in DestroyWindow,
// and a handle counts as valid only while its record is in this list.
std::vector<StandinWindow*> windows;

// Only its address matters: it gives LoadCursorA a non-null, unique handle, and its value is never
// read.
int arrowCursor;  // the address is the arrow cursor's handle

WindowClass* findClass(LPCSTR name)
{
    if (name == nullptr) return nullptr;
    // No string pointer lies in the lowest 64 KB, so such a value is an atom. For example,
    // MAKEINTRESOURCEA(0xC000) finds the first class registered.
    if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) {  // an atom given as MAKEINTRESOURCE
        for (auto& c : classes) {
            if (c.atom == reinterpret_cast<uintptr_t>(name)) return &c;
        }
        return nullptr;
    }
    for (auto& c : classes) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

bool captioned(DWORD style)
{
    // WS_CAPTION has two bits and both must be set. A window without WS_POPUP is captioned too, so
    // WS_OVERLAPPED (0) gets a frame, while WS_POPUP alone is borderless.
    return (style & WS_CAPTION) == WS_CAPTION || (style & WS_POPUP) == 0;
}

// SDL flags for a window's styles.
Uint32 sdlFlags(DWORD style, DWORD exStyle)
{
    // Windows stay hidden until ShowWindow, and every window is OpenGL-capable so that a context
    // can be made for it later.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (!captioned(style)) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

// Makes the SDL window of a record, with its title, icon and place.
bool makeSdlWindow(StandinWindow* window, const char* title, int x, int y, int width, int height,
                   Uint32 flags, const StandinGlSizes& sizes)
{
    // The GL attributes choose the visual when SDL creates the window, so they must be set before
    // SDL_CreateWindow.
    standinApplyGlSizes(sizes);
    SDL_Window* sdl =
        SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1), flags);
    if (sdl == nullptr) return false;
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->xWindow = standinXWindowOf(sdl);
    window->glSizes = sizes;
    return true;
}

}  // namespace

StandinWindow* standinFindWindow(HWND handle)
{
    // The handle is compared as an address only and is never dereferenced unless it is found in
    // the list, so a destroyed or foreign handle gives null.
    auto* wanted = reinterpret_cast<StandinWindow*>(handle);
    if (wanted == nullptr) return nullptr;
    for (auto* w : windows) {
        if (w == wanted) return w;
    }
    return nullptr;
}

StandinWindow* standinWindowFromSdlId(Uint32 id)
{
    for (auto* w : windows) {
        if (w->sdlId == id) return w;
    }
    return nullptr;
}

StandinWindow* standinWindowFromX(unsigned long xWindow)
{
    for (auto* w : windows) {
        // Windows that are not X windows hold 0, so an id of 0 must match none of them.
        if (xWindow != 0 && w->xWindow == xWindow) return w;
    }
    return nullptr;
}

StandinWindow* standinFirstWindow()
{
    return windows.empty() ? nullptr : windows.front();
}

void standinLeaveFullScreen()
{
    // Only SDL's own full-screen windows: those over a monitor the stand-in switched stay put.
    for (auto* w : windows) {
        if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(w->sdl, 0);
    }
}

bool standinRecreateSdlWindow(StandinWindow* window, const StandinGlSizes& sizes)
{
    // The new window takes over the old one's position, size, visibility, border and full-screen
    // flags. The record's address, and so its HWND, stays the same; only sdl, sdlId and xWindow
    // change.
    int x, y, width, height;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    Uint32 flags = SDL_GetWindowFlags(window->sdl) &
                   (SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                    SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN);
    // Copied now, because the title string belongs to the old SDL window.
    std::string title = SDL_GetWindowTitle(window->sdl);
    SDL_Window* old = window->sdl;
    if (!makeSdlWindow(window, title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL,
                       sizes)) {
        // The old window is kept, and the attributes are set back so that later contexts are not
        // made with the sizes that failed.
        standinApplyGlSizes(window->glSizes);
        return false;
    }
    if (SDL_Surface* s = standinIconSurface()) SDL_SetWindowIcon(window->sdl, s);
    SDL_DestroyWindow(old);
    return true;
}

// ---------------------------------------------------------------- classes

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // Returns 0 for a null class, no procedure, no name, a name given as an atom, or a name
    // already registered.
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr ||
        reinterpret_cast<uintptr_t>(windowClass->lpszClassName) <= 0xFFFF ||
        findClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    WindowClass c;
    c.name = windowClass->lpszClassName;
    c.procedure = windowClass->lpfnWndProc;
    c.instance = windowClass->hInstance;
    c.icon = windowClass->hIcon;
    c.atom = nextAtom++;
    classes.push_back(c);
    return c.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    WindowClass* c = findClass(className);
    if (c == nullptr) return FALSE;
    // The index comes from the pointer's offset. Existing windows keep working because each copied
    // the class procedure.
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName)
{
    // Only the system arrow (no instance, IDC_ARROW) is known; any other request gives null.
    if (instance != nullptr || cursorName != IDC_ARROW) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrowCursor);
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT)
{
    if (type != IMAGE_ICON || name != MAKEINTRESOURCEA(101)) return nullptr;
    return standinIconHandle();
}

// ---------------------------------------------------------------- windows

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (rect == nullptr) return FALSE;
    // For example, the client rect {0,0,800,600} becomes {-4,-27,804,604}, an 808x631 outer size.
    // CreateWindowExA takes 8 and 31 off that again and gets back 800x600.
    if (captioned(style)) {
        rect->left -= STANDIN_FRAME_SIDE;
        rect->right += STANDIN_FRAME_SIDE;
        rect->top -= STANDIN_FRAME_TOP;
        rect->bottom += STANDIN_FRAME_SIDE;
    }
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU menu, HINSTANCE instance, LPVOID param)
{
    WindowClass* c = findClass(className);
    // Video is started here at the first window; with no display, creation fails.
    if (c == nullptr || !standinEnsureVideo()) return nullptr;

    // The size given is the outer size; the SDL window is the client area inside the frame.
    int clientWidth = width, clientHeight = height;
    if (captioned(style)) {
        clientWidth -= 2 * STANDIN_FRAME_SIDE;
        clientHeight -= STANDIN_FRAME_TOP + STANDIN_FRAME_SIDE;
    }
    // Screen coordinates start at the primary monitor's corner, as on Windows; a pop-up made
    // while the display is switched lies over the switched monitor.
    Uint32 flags = sdlFlags(style, exStyle);
    const StandinFullScreen* full = (style & WS_POPUP) ? standinFullScreen() : nullptr;
    SDL_Point origin = full ? SDL_Point{full->monitor.x, full->monitor.y} : standinScreenOrigin();
    // Without XRandR, the window itself goes full screen in the mode that is set once it exists.
    if (full && full->sdlSwitches) flags |= SDL_WINDOW_FULLSCREEN;

    auto* window = new StandinWindow();
    window->procedure = c->procedure;
    window->style = style;
    window->exStyle = exStyle;
    window->coversMonitor = full && !full->sdlSwitches;
    if (!makeSdlWindow(window, windowName, origin.x + x, origin.y + y, clientWidth, clientHeight,
                       flags, standinDefaultGlSizes())) {
        delete window;
        // A switch made for this window is undone when the window cannot be made.
        if (full) standinRestoreDesktopMode();
        return nullptr;
    }
    if (full && full->sdlSwitches) SDL_SetWindowDisplayMode(window->sdl, &full->mode);
    if (c->icon != nullptr && c->icon == standinIconHandle()) {
        if (SDL_Surface* s = standinIconSurface()) SDL_SetWindowIcon(window->sdl, s);
    }
    // Listed before WM_CREATE, so the handle is valid inside the procedure, for example for
    // SetWindowLongPtrA.
    windows.push_back(window);
    // The screen saver stays off while any window exists; DestroyWindow turns it back on with the
    // last one.
    SDL_DisableScreenSaver();

    HWND handle = reinterpret_cast<HWND>(window);
    CREATESTRUCTA create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    // The procedure sees the outer size and the coordinates as passed, without the frame taken off
    // or the screen origin added.
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (standinSend(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        // The switch was for this window: without it the desktop has its mode back.
        if (full) standinRestoreDesktopMode();
        return nullptr;
    }
    return handle;
}

BOOL ShowWindow(HWND handle, int)
{
    StandinWindow* window = standinFindWindow(handle);
    if (window == nullptr) return FALSE;
    // The result is whether the window was visible before this call, not whether it is visible
    // now.
    BOOL wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    if (!window->shownOnce) {
        // The first show tells the procedure the client size, as the platform does.
        window->shownOnce = true;
        int w, h;
        SDL_GetWindowSize(window->sdl, &w, &h);
        // The width goes in the low word and the height in the high word: 800x600 gives
        // 0x02580320.
        standinSend(window, WM_SIZE, SIZE_RESTORED,
                    static_cast<LPARAM>((static_cast<DWORD>(h & 0xFFFF) << 16) |
                                        static_cast<DWORD>(w & 0xFFFF)));
    }
    return wasVisible;
}

BOOL DestroyWindow(HWND handle)
{
    StandinWindow* window = standinFindWindow(handle);
    if (window == nullptr) return FALSE;
    // Sent while the record and its SDL window still exist, so the procedure can still use the
    // handle.
    standinSend(window, WM_DESTROY, 0, 0);
    window = standinFindWindow(handle);  // the procedure may have destroyed it itself
    if (window == nullptr) return TRUE;
    // Contexts are detached before the SDL window goes. The record leaves the list before it is
    // deleted, so the handle turns invalid, and its queued messages are dropped so that none reach
    // the freed record.
    standinDetachContexts(window);
    standinFullScreenMinimised(window);  // a window over the switched monitor takes the mode along
    windows.erase(std::find(windows.begin(), windows.end(), window));
    SDL_DestroyWindow(window->sdl);
    standinDropMessages(handle);
    delete window;
    if (windows.empty()) SDL_EnableScreenSaver();
    return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    StandinWindow* window = standinFindWindow(handle);
    // Only the GWLP_USERDATA slot is kept; any other index, or an unknown handle, reads and writes
    // as 0.
    if (window == nullptr || index != GWLP_USERDATA) return 0;
    return window->userData;
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    StandinWindow* window = standinFindWindow(handle);
    if (window == nullptr || index != GWLP_USERDATA) return 0;
    LONG_PTR previous = window->userData;
    window->userData = value;
    return previous;
}
