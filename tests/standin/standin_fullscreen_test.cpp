// SPDX-License-Identifier: MIT
// standin_fullscreen_test.cpp: the display-mode switch on a private dummy Xorg that runs at
// 1024x768 and offers 800x600: the display runs the game's mode exactly while a full-screen
// pop-up is shown, and gets the desktop's mode back on every way out.
#include <gtest/gtest.h>

#include "standin_harness.h"

#include "x_server.h"

#include <SDL.h>

namespace {

// Fills a DEVMODEA for 32 bits per pixel at width x height. dmFields marks which three fields
// carry the request, and dmSize is set to the structure's own size.
DEVMODEA modeRequest(DWORD width, DWORD height)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

// True once the display's output runs at width x height (polled: X answers in its own time).
bool displayRuns(int width, int height)
{
    // Both start at 0, so if outputMode never succeeds the failure message reports 0x0 rather than
    // unset values.
    int w = 0, h = 0;
    bool reached = waitFor(
        [&] { return outputMode(testDisplay(), &w, &h) && w == width && h == height; }, 5000, 2);
    // This uses ADD_FAILURE rather than an assertion so the helper can still return a bool, and
    // each caller picks ASSERT_TRUE or EXPECT_TRUE. The message shows the last size that was read.
    if (!reached)
        ADD_FAILURE() << "the display runs " << w << "x" << h << ", not " << width << "x" << height;
    return reached;
}

// An 800x600 topmost WS_POPUP at the origin. It has no frame, so its whole rectangle is the game's
// mode. TEST_CLASS must already be registered, which SetUp does.
HWND createPopup(const char* title)
{
    return CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOPMOST, TEST_CLASS, title, WS_POPUP, 0, 0, 800,
                           600, nullptr, nullptr, nullptr, nullptr);
}

class StandinFullScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(registerTestClass(), 0); }
    // Gives the desktop mode back even when a test stopped halfway, so the next test starts at
    // 1024x768. It also unregisters the class so that the next SetUp's registerTestClass does not
    // fail on a duplicate name.
    void TearDown() override
    {
        ChangeDisplaySettingsA(nullptr, 0);
        UnregisterClassA(TEST_CLASS, nullptr);
    }
};

TEST_F(StandinFullScreen, ThePopupRunsTheDisplayAtTheModeUntilItIsDestroyed)
{
    ASSERT_TRUE(displayRuns(1024, 768));
    DEVMODEA other = modeRequest(640, 480);
    // 640x480 is not among the modes this server offers, so the request is refused as a bad mode.
    EXPECT_EQ(ChangeDisplaySettingsA(&other, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    DEVMODEA mode = modeRequest(800, 600);
    // 800x600 is offered by the config, so the switch must succeed.
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);

    HWND w = createPopup("full screen");
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_TRUE(displayRuns(800, 600));
    Window x = findXWindow("full screen");
    ASSERT_NE(x, 0u);
    int left = -1, top = -1, width = 0, height = 0;
    // The pop-up has to cover the switched screen exactly: at (0, 0) and 800x600.
    EXPECT_TRUE(waitFor(
        [&] {
            xGeometry(x, &left, &top, &width, &height);
            return left == 0 && top == 0 && width == 800 && height == 600;
        },
        5000, 2))
        << width << "x" << height << " at (" << left << ", " << top << ")";

    EXPECT_TRUE(DestroyWindow(w));
    // Destroying the pop-up alone must bring back 1024x768, before any explicit restore.
    EXPECT_TRUE(displayRuns(1024, 768)) << "destroying the pop-up";
    // A restore after the mode has already come back must still report success and keep 1024x768.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(displayRuns(1024, 768));
}

TEST_F(StandinFullScreen, ASuccessfulSwitchHasTheDisplayRunTheModeWhenItReturns)
{
    ASSERT_TRUE(displayRuns(1024, 768));
    DEVMODEA mode = modeRequest(800, 600);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    int w = 0, h = 0;
    // Read once, without polling: the switch must already be in effect when ChangeDisplaySettingsA
    // returns.
    ASSERT_TRUE(outputMode(testDisplay(), &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Given back without a window ever shown.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    ASSERT_TRUE(outputMode(testDisplay(), &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

TEST_F(StandinFullScreen, TheDefaultModeComesBackWhileThePopupStays)
{
    DEVMODEA mode = modeRequest(800, 600);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    HWND w = createPopup("restored under");
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    ASSERT_TRUE(displayRuns(800, 600));

    // Restoring while the pop-up is still shown must change the mode without taking the pop-up's X
    // window with it.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(displayRuns(1024, 768));
    EXPECT_NE(findXWindow("restored under"), 0u) << "the pop-up went with the mode";
    EXPECT_TRUE(DestroyWindow(w));
}

LRESULT CALLBACK refusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning -1 from WM_CREATE makes CreateWindowExA fail and return null.
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(StandinFullScreen, AFailedCreationAfterTheSwitchLeavesTheDesktopMode)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = refusingProc;
    c.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClassExA(&c), 0);
    DEVMODEA mode = modeRequest(800, 600);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOPMOST, "Refusing", "refused", WS_POPUP, 0,
                              0, 800, 600, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    int w = 0, h = 0;
    // Read without polling: once the creation has failed, the display must already be back at the
    // desktop's 1024x768.
    ASSERT_TRUE(outputMode(testDisplay(), &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // TearDown only unregisters TEST_CLASS, so this class is removed here.
    UnregisterClassA("Refusing", nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The environment starts the dummy Xorg before the first test and stops it after the last one.
    addDummyXorgEnvironment("dummy-1024x768-800x600.conf");
    return RUN_ALL_TESTS();
}
