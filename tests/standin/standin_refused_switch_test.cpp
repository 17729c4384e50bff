// SPDX-License-Identifier: MIT
// standin_refused_switch_test.cpp: a display that lists 800x600 but refuses to run it (a private
// dummy Xorg whose desktop runs 640x480 on a screen of that size, which the mode does not fit):
// the switch fails, and the desktop keeps its mode.
#include <gtest/gtest.h>

#include "standin_harness.h"

#include "x_server.h"

namespace {

TEST(StandinRefusedSwitch, ADisplayThatRefusesTheModeMakesTheSwitchFail)
{
    ASSERT_TRUE(setOutputMode(testDisplay(), 640, 480));
    ASSERT_TRUE(setScreenSize(testDisplay(), 640, 480));
    int width = 0, height = 0;
    ASSERT_TRUE(outputMode(testDisplay(), &width, &height));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);

    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    ASSERT_TRUE(outputMode(testDisplay(), &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    addDummyXorgEnvironment("dummy-1024x768-800x600-640x480.conf");
    return RUN_ALL_TESTS();
}
