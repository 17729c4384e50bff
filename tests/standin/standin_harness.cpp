// SPDX-License-Identifier: MIT
// standin_harness.cpp: the private X server, the recording window class and the X helpers.
#include <gtest/gtest.h>

#include "standin_harness.h"

#include "x_server.h"

#include <SDL.h>

#include <cstring>

// Appended to by recordingProc on each call. Tests clear it to count only the calls that follow.
std::vector<ProcCall> procCalls;

namespace {

// The one shared test connection. outside() opens it on first use, and the environments' TearDown
// closes it.
XDriver driver;

void closeTestDisplay()
{
    driver.close();
}

class XvfbEnvironment : public ::testing::Environment {
public:
    XvfbEnvironment(int width, int height) : width_(width), height_(height) {}
    void SetUp() override
    {
        // Windows may vanish between a look-up and the next request (a box closing): such
        // errors are expected here and must not end the program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // Depth 24. If the server does not start, the assertion aborts the environment with the
        // server's error text.
        ASSERT_TRUE(server_.startXvfb(width_, height_, 24)) << server_.error();
    }
    // SDL and the test's connection go before the server, so that no X call meets a dead one.
    void TearDown() override
    {
        SDL_Quit();
        closeTestDisplay();
        server_.stop();
    }

private:
    int width_, height_;
    XServer server_;
};

// The same with a dummy Xorg whose display mode can change. Where this user may not run Xorg
// (not root), every test of the program is skipped with the reason.
class DummyXorgEnvironment : public ::testing::Environment {
public:
    // The config name is copied into a std::string, so the caller's pointer need not outlive the
    // environment.
    explicit DummyXorgEnvironment(const char* config) : config_(config) {}
    void SetUp() override
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!server_.startDummyXorg(config_)) {
            if (server_.unavailable()) GTEST_SKIP() << server_.error();
            // Any failure other than Xorg being unavailable counts as a failure, not a skip.
            FAIL() << server_.error();
        }
    }
    void TearDown() override
    {
        SDL_Quit();
        closeTestDisplay();
        server_.stop();
    }

private:
    std::string config_;
    XServer server_;
};

}  // namespace

void addXvfbEnvironment(int width, int height)
{
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment(width, height));
}

void addDummyXorgEnvironment(const char* config)
{
    ::testing::AddGlobalTestEnvironment(new DummyXorgEnvironment(config));
}

// Records every message it receives. On WM_CREATE it also records the creation parameter and the
// user-data slot as it was on entry, then stores the parameter in that slot. WM_CREATE and
// WM_CLOSE return 0 without reaching DefWindowProcA, so creation goes on and a close request
// leaves the window alive for the test to inspect.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProcCall call{window, message, wParam, lParam, nullptr, 0};
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        call.createParam = create->lpCreateParams;
        // Read before the SetWindowLongPtrA below, so tests can check that the slot starts at 0.
        call.userDataAtCreate = GetWindowLongPtrA(window, GWLP_USERDATA);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Pushed after the WM_CREATE handling so the record carries both creation values.
    procCalls.push_back(call);
    if (message == WM_CREATE || message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM registerTestClass()
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    c.lpfnWndProc = recordingProc;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hIcon = static_cast<HICON>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(101), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    c.lpszClassName = TEST_CLASS;
    // Returns 0 when the name is already registered, which the class-table test relies on.
    return RegisterClassExA(&c);
}

HWND createTestWindow(const char* title, int clientWidth, int clientHeight, LPVOID param)
{
    RECT r{0, 0, clientWidth, clientHeight};
    // Grows the client rectangle by the WS_OVERLAPPEDWINDOW frame, so the requested size is the
    // client area and not the outer window.
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW);
    return CreateWindowExA(WS_EX_APPWINDOW, TEST_CLASS, title, WS_OVERLAPPEDWINDOW, 0, 0,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, param);
}

bool waitForMessage(HWND window, const std::function<bool(const MSG&)>& wanted, MSG* found,
                    std::vector<MSG>* skipped, int timeoutMs)
{
    // Each poll drains the window's queue with PM_REMOVE. It stops at the first wanted message and
    // leaves later ones queued. Messages passed over are removed without being dispatched and are
    // kept only when `skipped` is given.
    return waitFor(
        [&] {
            MSG msg;
            while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
                if (wanted(msg)) {
                    if (found) *found = msg;
                    return true;
                }
                if (skipped) skipped->push_back(msg);
            }
            return false;
        },
        timeoutMs, 2);
}

XDriver& outside()
{
    // If opening fails, display() stays null and the next call tries again.
    if (driver.display() == nullptr) driver.open();
    return driver;
}

Display* testDisplay()
{
    return outside().display();
}

Window findXWindow(const char* title, int timeoutMs)
{
    Window found = 0;
    // Returns 0 if no window with that caption shows up before the timeout.
    waitFor([&] { return (found = outside().findWindow(title, false)) != 0; }, timeoutMs, 2);
    return found;
}

void xGeometry(Window window, int* x, int* y, int* width, int* height)
{
    WindowGeometry where;
    outside().geometry(window, &where);
    *x = where.x;
    *y = where.y;
    *width = where.width;
    *height = where.height;
}

void pressKey(KeySym keysym, bool down)
{
    if (down) {
        outside().pressKey(keysym);
    } else {
        outside().releaseKey(keysym);
    }
}

void tapKey(KeySym keysym)
{
    outside().tapKey(keysym, 0);
}

void focusXWindow(Window window)
{
    // The XSync makes the focus change reach the server before any key events the caller sends
    // next.
    XSetInputFocus(testDisplay(), window, RevertToParent, CurrentTime);
    XSync(testDisplay(), False);
}
