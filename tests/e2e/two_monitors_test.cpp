// SPDX-License-Identifier: MIT
// two_monitors_test.cpp: full screen beside a second monitor (a private dummy Xorg with two
// outputs of 1024 x 768 side by side, with openbox), in both of the layouts players have: the
// primary monitor on the right of the one at (0, 0), and on the left. Yes switches the primary
// monitor alone to 800 x 600, under a frameless window that covers exactly that monitor; the
// other monitor keeps its mode, its place and its window. A kill, a close and the focus lost
// each give every monitor its mode and place back; restored, the game switches the same
// monitor again.
#include "game_session.h"

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>

namespace {

const char* const TWO_MONITORS = "dummy-two-monitors-1024x768-800x600.conf";

struct Layout {
    const char* name;
    const char* left;   // the output at (0, 0)
    const char* right;  // the output at (1024, 0)
    const char* primary;
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

const Layout PRIMARY_ON_THE_RIGHT{"primary-right", "DUMMY1", "DUMMY0", "DUMMY0"};
const Layout PRIMARY_ON_THE_LEFT{"primary-left", "DUMMY0", "DUMMY1", "DUMMY0"};

class TwoMonitors : public GameSession, public ::testing::WithParamInterface<Layout> {
protected:
    // The display with both monitors at 1024 x 768 in the layout, openbox, and another
    // program's window on the monitor that is not the primary.
    void arrange();
    // The monitors as they are now, and once they are as `expected` (within timeoutMs).
    std::vector<Monitor> now() { return displayMonitors(); }
    bool waitForMonitors(const std::vector<Monitor>& expected, int timeoutMs = 10000);
    // Both monitors at their places, the primary at `primaryWidth` x `primaryHeight`.
    std::vector<Monitor> layoutWith(int primaryWidth, int primaryHeight) const;
    // The game's window covers exactly the primary monitor, 800 x 600 and without a frame, and
    // the other program's window is where it was.
    void expectGameOverThePrimary();

    std::vector<Monitor> desktop;  // the monitors before the game
    XWindow other = 0;             // the other program's window, on the other monitor
    WindowGeometry otherPlace;     // and its place
};

void TwoMonitors::arrange()
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(TWO_MONITORS));
    if (IsSkipped()) return;
    const Layout& layout = GetParam();
    // The second output gets the first one's modes.
    ASSERT_NO_FATAL_FAILURE(xrandr({"--addmode", "DUMMY1", "1024x768"}));
    ASSERT_NO_FATAL_FAILURE(xrandr({"--addmode", "DUMMY1", "800x600"}));
    ASSERT_NO_FATAL_FAILURE(xrandr({"--fb", "2048x768", "--output", layout.left, "--mode",
                                    "1024x768", "--pos", "0x0", "--output", layout.right,
                                    "--mode", "1024x768", "--pos", "1024x0", "--output",
                                    layout.primary, "--primary"}));
    desktop = layoutWith(1024, 768);
    ASSERT_TRUE(waitForMonitors(desktop)) << describe(now());
    ASSERT_NO_FATAL_FAILURE(startWindowManager());

    int otherMonitorX = std::string(layout.primary) == layout.left ? 1024 : 0;
    other = openOtherWindow("another program", otherMonitorX + 100, 100);
    ASSERT_NE(other, 0u);
    otherPlace = otherWindowGeometry(other);
    ASSERT_TRUE(otherPlace.viewable);
}

bool TwoMonitors::waitForMonitors(const std::vector<Monitor>& expected, int timeoutMs)
{
    return waitFor([&] { return describe(now()) == describe(expected); }, timeoutMs);
}

std::vector<Monitor> TwoMonitors::layoutWith(int primaryWidth, int primaryHeight) const
{
    const Layout& layout = GetParam();
    std::vector<Monitor> expected;
    for (const char* output : {"DUMMY0", "DUMMY1"}) {  // the screen's order of outputs
        Monitor m;
        m.output = output;
        m.primary = std::string(output) == layout.primary;
        m.width = m.primary ? primaryWidth : 1024;
        m.height = m.primary ? primaryHeight : 768;
        m.x = std::string(output) == layout.left ? 0 : 1024;
        expected.push_back(m);
    }
    return expected;
}

void TwoMonitors::expectGameOverThePrimary()
{
    int primaryX = std::string(GetParam().primary) == GetParam().left ? 0 : 1024;
    WindowGeometry client = windowGeometry(), frame = frameGeometry();
    EXPECT_EQ(client.x, primaryX);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(frame.x, client.x) << "framed";
    EXPECT_EQ(frame.y, client.y) << "framed";
    EXPECT_EQ(frame.width, 800) << "framed";
    EXPECT_EQ(frame.height, 600) << "framed";
    WindowGeometry place = otherWindowGeometry(other);
    EXPECT_TRUE(place.viewable) << "the other program's window was hidden";
    EXPECT_EQ(place.x, otherPlace.x) << "the other program's window moved";
    EXPECT_EQ(place.y, otherPlace.y) << "the other program's window moved";
}

TEST_P(TwoMonitors, YesSwitchesThePrimaryAloneAndAKillGivesEveryMonitorBack)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    if (IsSkipped()) return;
    Shot menu;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen(&menu));
    EXPECT_TRUE(waitForMonitors(layoutWith(800, 600))) << describe(now());
    std::printf("[ monitors ] %s: before %s; in the game %s\n", GetParam().name,
                describe(desktop).c_str(), describe(now()).c_str());
    ASSERT_NO_FATAL_FAILURE(expectGameOverThePrimary());
    EXPECT_EQ(menu.width, 800);
    EXPECT_EQ(menu.height, 600);

    auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(game().pid(), SIGKILL), 0);
    EXPECT_EQ(waitForExit(), 128 + SIGKILL);
    EXPECT_TRUE(waitForMonitors(desktop, 2000))
        << "2 s after the kill: " << describe(now()) << "; before: " << describe(desktop);
    auto back = std::chrono::steady_clock::now();
    std::printf("[ monitors ] %s: %lld ms after the kill %s\n", GetParam().name,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(back - killed).count()),
                describe(now()).c_str());
}

TEST_P(TwoMonitors, ACloseGivesEveryMonitorBack)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen());
    ASSERT_TRUE(waitForMonitors(layoutWith(800, 600))) << describe(now());
    EXPECT_EQ(closeGame(), 0);
    EXPECT_TRUE(waitForMonitors(desktop)) << describe(now());
    std::printf("[ monitors ] %s: after the close %s\n", GetParam().name, describe(now()).c_str());
}

TEST_P(TwoMonitors, TheFocusLostGivesEveryMonitorBackAndTheRestoredGameSwitchesThePrimaryAgain)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(launchFullScreen());
    ASSERT_TRUE(waitForMonitors(layoutWith(800, 600))) << describe(now());
    ASSERT_TRUE(focusGame()) << "the game has no focus";

    // The other program comes to the front: the game goes out of the way.
    focusOther(other);
    ASSERT_TRUE(waitFor([&] { return shoot().empty(); }, 10000)) << "the game is still shown";
    EXPECT_TRUE(waitForMonitors(desktop)) << describe(now());

    restoreGame();
    ASSERT_TRUE(waitForMonitors(layoutWith(800, 600))) << "restored: " << describe(now());
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 10000, "restored"));
    ASSERT_NO_FATAL_FAILURE(expectGameOverThePrimary());

    EXPECT_EQ(closeGame(), 0);
    EXPECT_TRUE(waitForMonitors(desktop)) << describe(now());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TwoMonitors,
                         ::testing::Values(PRIMARY_ON_THE_RIGHT, PRIMARY_ON_THE_LEFT),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name == PRIMARY_ON_THE_RIGHT.name
                                                    ? "PrimaryOnTheRight"
                                                    : "PrimaryOnTheLeft");
                         });

}  // namespace
