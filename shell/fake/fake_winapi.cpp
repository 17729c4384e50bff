// SPDX-License-Identifier: MIT
// fake_winapi.cpp: the recording fake's implementation of the Windows services.
#include "fake_winapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// The single platform record that every service below logs to and takes its scripted results from;
// tests read `calls` and the state fields of this object.
FakePlatform fake;

HWND fakeWindowHandle(int serial)
{
    // Serial 1 (the first window) gives 0x1001 and a re-created window gives 0x1002, so each
    // window gets its own handle, kept apart from the device context at 0x2000 while serials stay
    // below 0x1000.
    return (HWND)(uintptr_t)(0x1000 + serial);
}
HDC const fakeDeviceContext = (HDC)(uintptr_t)0x2000;
HGLRC const fakeRenderContext = (HGLRC)(uintptr_t)0x3000;

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...)
{
    // vsnprintf cuts a longer result to 511 characters plus the terminator, so a long log line is
    // shortened rather than overrun.
    char line[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

// A guard against a loop that never ends in a broken shell: after this many peeks the fake
// posts WM_QUIT itself and says so in the log.
const int peekLimit = 100000;
// Counts PeekMessageA calls since the last reset; it lives outside FakePlatform, so reset must
// clear it by hand.
int peeks = 0;

}  // namespace

void FakePlatform::reset()
{
    *this = FakePlatform();
    // Assigning a fresh FakePlatform leaves this namespace counter alone, hence the separate
    // reset.
    peeks = 0;
}

bool FakePlatform::called(const std::string& prefix) const
{
    return indexOf(prefix) >= 0;
}

int FakePlatform::count(const std::string& prefix) const
{
    int n = 0;
    // `compare(0, prefix.size(), prefix) == 0` means the line starts with the prefix; an empty
    // prefix matches every line, so count("") equals calls.size().
    for (const std::string& line : calls) n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

int FakePlatform::indexOf(const std::string& prefix, int from) const
{
    for (int i = from; i < (int)calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}

std::vector<std::string> FakePlatform::only(const std::vector<std::string>& prefixes) const
{
    std::vector<std::string> view;
    for (const std::string& line : calls)
        for (const std::string& prefix : prefixes)
            if (line.compare(0, prefix.size(), prefix) == 0) {
                view.push_back(line);
                // The break keeps a line that matches several prefixes from being added more than
                // once.
                break;
            }
    return view;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    fake.log(format("MessageBoxA(%s|%s|%s|0x%x)", owner ? "owner" : "none", text, caption, type));
    // Answers are used front first; once the script is empty every box answers IDOK.
    if (fake.messageBoxAnswers.empty()) return IDOK;
    int answer = fake.messageBoxAnswers.front();
    fake.messageBoxAnswers.pop_front();
    return answer;
}

ATOM RegisterClassExA(const WNDCLASSEXA* c)
{
    fake.log(format("RegisterClassExA(%s|size=%u|style=0x%x|icon=%s|cursor=%s|brush=%d)",
                    c->lpszClassName, c->cbSize, c->style, c->hIcon ? "yes" : "no",
                    c->hCursor ? "yes" : "no", (int)(intptr_t)c->hbrBackground));
    if (fake.registerClassFails) return 0;
    // The procedure is kept only on success; CreateWindowExA and DispatchMessageA later call it.
    fake.windowProc = c->lpfnWndProc;
    // Any nonzero atom tells registerGameWindowClass that the registration succeeded.
    return 0xC001;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    fake.log(format("UnregisterClassA(%s)", className));
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    fake.log(format("LoadCursorA(%d)", (int)(uintptr_t)name));
    return (HCURSOR)(uintptr_t)0x4000;
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT load)
{
    fake.log(format("LoadImageA(%d|type=%u|%dx%d|0x%x)", (int)(uintptr_t)name, type, cx, cy, load));
    return (HANDLE)(uintptr_t)0x5000;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    fake.log(format("AdjustWindowRectEx(style=0x%x|menu=%d|ex=0x%x)", style, menu, exStyle));
    // A frame of 8 pixels around and a 31-pixel caption.
    rect->left -= 8;
    // Worked example: the rectangle 0,0,800,600 becomes -8,-31,808,608, so openGameWindow asks for
    // an outer size of 816 x 639.
    rect->top -= 31;
    rect->right += 8;
    rect->bottom += 8;
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    (void)instance;
    fake.log(format("CreateWindowExA(%s|%s|style=0x%x|ex=0x%x|at=%d,%d|%dx%d|parent=%s|menu=%s)",
                    className, name, style, exStyle, x, y, width, height, parent ? "yes" : "no",
                    menu ? "yes" : "no"));
    if (fake.createWindowFails) return NULL;
    HWND hwnd = fakeWindowHandle(++fake.windowsCreated);
    fake.window = hwnd;
    // A new window starts with an empty user-data slot, whatever the previous window stored there.
    fake.userData = 0;
    CREATESTRUCTA create;
    std::memset(&create, 0, sizeof create);
    create.lpCreateParams = param;
    create.cx = width;
    create.cy = height;
    create.style = (LONG)style;
    create.lpszName = name;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // WM_CREATE runs synchronously before the handle is returned, with lpCreateParams carrying
    // `param`. fake.window already equals hwnd at that point, so a SetWindowLongPtrA made from
    // WM_CREATE reaches the slot.
    fake.windowProc(hwnd, WM_CREATE, 0, (LPARAM)&create);
    return hwnd;
}

BOOL ShowWindow(HWND, int command)
{
    fake.log(format("ShowWindow(%d)", command));
    return TRUE;
}

BOOL DestroyWindow(HWND hwnd)
{
    fake.log("DestroyWindow()");
    // The window's queued messages die with it, as on Windows.
    for (auto it = fake.queue.begin(); it != fake.queue.end();)
        it = it->hwnd == hwnd ? fake.queue.erase(it) : it + 1;
    // After this, a user-data read or a dispatch for the old handle gets 0.
    if (fake.window == hwnd) fake.window = nullptr;
    return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    return hwnd == fake.window && index == GWLP_USERDATA ? fake.userData : 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    fake.log(format("SetWindowLongPtrA(%d)", index));
    // A stale handle or any index other than GWLP_USERDATA changes nothing and returns 0.
    if (hwnd != fake.window || index != GWLP_USERDATA) return 0;
    LONG_PTR previous = fake.userData;
    fake.userData = value;
    return previous;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT, UINT, UINT remove)
{
    // Only the 100000th peek posts the quit, because later counts never equal the limit again. The
    // quit is addressed to hwnd, so a peek filtered by window still finds it.
    if (++peeks == peekLimit) {
        fake.log("fake: peek limit reached, posting WM_QUIT");
        MSG quit;
        std::memset(&quit, 0, sizeof quit);
        quit.hwnd = hwnd;
        quit.message = WM_QUIT;
        fake.queue.push_back(quit);
    }
    for (auto it = fake.queue.begin(); it != fake.queue.end(); ++it) {
        // A null filter takes any message, while a window filter skips thread messages posted with
        // a null hwnd, so those stay queued.
        if (hwnd != NULL && it->hwnd != hwnd) continue;
        *msg = *it;
        // Without PM_REMOVE the message stays at its place and the next peek returns it again.
        if (remove & PM_REMOVE) fake.queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    fake.log(format("DispatchMessageA(0x%x)", msg->message));
    // Thread messages and messages for a destroyed window are logged but never reach the
    // procedure.
    if (msg->hwnd == NULL || msg->hwnd != fake.window || !fake.windowProc) return 0;
    return fake.windowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage(void)
{
    fake.log("WaitMessage()");
    // Nothing blocks here: only the test's hook can put a message in the queue before the loop
    // peeks again.
    if (fake.onWaitMessage) fake.onWaitMessage();
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    fake.log(format("PostMessageA(%s|0x%x)", hwnd ? "window" : "thread", message));
    MSG msg;
    std::memset(&msg, 0, sizeof msg);
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    fake.queue.push_back(msg);
    return TRUE;
}

LRESULT DefWindowProcA(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // wParam is logged in full so a test can tell which command was passed on.
    fake.log(format("DefWindowProcA(0x%x|0x%llx)", message, (unsigned long long)wParam));
    return 0;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    // A null mode gives the default display back; that step always succeeds, while a real switch
    // returns the scripted result.
    if (!mode) {
        fake.log(format("ChangeDisplaySettingsA(default|0x%x)", flags));
        return DISP_CHANGE_SUCCESSFUL;
    }
    fake.log(format("ChangeDisplaySettingsA(%ux%ux%u|fields=0x%x|size=%s|0x%x)", mode->dmPelsWidth,
                    mode->dmPelsHeight, mode->dmBitsPerPel, mode->dmFields,
                    mode->dmSize == sizeof(DEVMODEA) ? "ok" : "wrong", flags));
    return fake.displayChangeResult;
}

int ShowCursor(BOOL show)
{
    fake.log(format("ShowCursor(%d)", show));
    // This mirrors the display counter: ShowCursor(FALSE) and then ShowCursor(TRUE) return -1 and
    // then 0.
    fake.cursorCount += show ? 1 : -1;
    return fake.cursorCount;
}

HDC GetDC(HWND)
{
    fake.log("GetDC()");
    return fake.getDCFails ? NULL : fakeDeviceContext;
}

int ReleaseDC(HWND, HDC)
{
    fake.log("ReleaseDC()");
    return 1;
}

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* p)
{
    fake.log(format("ChoosePixelFormat(size=%s|flags=0x%x|type=%u|colour=%u|depth=%u|stencil=%u)",
                    p->nSize == sizeof(PIXELFORMATDESCRIPTOR) ? "ok" : "wrong", p->dwFlags,
                    p->iPixelType, p->cColorBits, p->cDepthBits, p->cStencilBits));
    // Any nonzero index counts as a chosen format; 7 is what SetPixelFormat then logs.
    return fake.choosePixelFormatFails ? 0 : 7;
}

BOOL SetPixelFormat(HDC, int index, const PIXELFORMATDESCRIPTOR*)
{
    fake.log(format("SetPixelFormat(%d)", index));
    return fake.setPixelFormatFails ? FALSE : TRUE;
}

BOOL SwapBuffers(HDC dc)
{
    fake.log(format("SwapBuffers(%s)", dc == fakeDeviceContext ? "dc" : "other"));
    return TRUE;
}

HGLRC wglCreateContext(HDC)
{
    fake.log("wglCreateContext()");
    return fake.createContextFails ? NULL : fakeRenderContext;
}

BOOL wglMakeCurrent(HDC, HGLRC context)
{
    fake.log(format("wglMakeCurrent(%s)", context ? "context" : "none"));
    // The scripted failure only hits making a context current; a release with a null context
    // always succeeds, so closeGameWindow is never failed here.
    return context && fake.makeCurrentFails ? FALSE : TRUE;
}

BOOL wglDeleteContext(HGLRC)
{
    fake.log("wglDeleteContext()");
    return TRUE;
}

HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR)
{
    // The font services are neither logged nor scripted: they hand out no font and never appear in
    // `calls`.
    return NULL;
}
HGDIOBJ SelectObject(HDC, HGDIOBJ)
{
    return NULL;
}
BOOL DeleteObject(HGDIOBJ)
{
    return TRUE;
}
BOOL wglUseFontBitmapsA(HDC, DWORD, DWORD, DWORD)
{
    // Font bitmaps always report failure.
    return FALSE;
}

DWORD GetTickCount(void)
{
    // With the default script every call returns 5000, so openGameWindow stores 5000 and each
    // frame's updateFrame gets 0 unless a test replaces tickCount.
    return fake.tickCount();
}
