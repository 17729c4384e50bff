// SPDX-License-Identifier: MIT
// fullscreen_test.cpp: full screen on a display whose mode really changes (a private dummy Xorg
// at 1024 x 768 that offers 800 x 600, with openbox): Yes switches the display to 800 x 600
// under a frameless window that shows the whole picture, and every way out of the game gives
// the desktop's mode back; a display without 800 x 600 makes the game run windowed. A game that
// dies in full screen (a crash, SIGKILL) leaves its display watcher to give the mode back, unless
// the player chose another mode meanwhile; after every end no process of the game is left.
#include "game_session.h"

#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using FullScreen = GameSession;

const char* const SWITCHING_DISPLAY = "dummy-1024x768-800x600.conf";

// The border's four corners are drawn at their projected pixels: white within a pixel or two.
void expectBorderCorners(const Shot& shot, const Projection& view)
{
    for (const auto& corner : BORDER_CORNERS) {
        double px, py;
        view.toScreen(corner[0], corner[1], 0, &px, &py);
        bool white = false;
        for (int y = static_cast<int>(py) - 2; y <= static_cast<int>(py) + 2; ++y) {
            for (int x = static_cast<int>(px) - 2; x <= static_cast<int>(px) + 2; ++x) {
                if (x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
                    isColour(shot.at(x, y), Colour::White)) {
                    white = true;
                }
            }
        }
        EXPECT_TRUE(white) << "no border corner at (" << corner[0] << ", " << corner[1]
                           << "), pixel (" << px << ", " << py << ")";
    }
}

// The processes whose parent is `parent` (the game's display watcher).
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        char state;
        int ppid;
        if (close != std::string::npos &&
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
            children.push_back(pid);
        }
    }
    closedir(proc);
    return children;
}

// True while the process runs (a zombie has ended).
bool processRuns(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

enum class WayOut { Close, F1, Two, Term, Interrupt, HangUp, Kill, Segv, Abort, Quit };

// The signal of a way out that is a signal, 0 for the others.
int signalOf(WayOut way)
{
    switch (way) {
    case WayOut::Term: return SIGTERM;
    case WayOut::Interrupt: return SIGINT;
    case WayOut::HangUp: return SIGHUP;
    case WayOut::Kill: return SIGKILL;
    case WayOut::Segv: return SIGSEGV;
    case WayOut::Abort: return SIGABRT;
    case WayOut::Quit: return SIGQUIT;
    default: return 0;
    }
}

// The game dies of it, without a word to the display.
bool deadly(WayOut way)
{
    return way == WayOut::Kill || way == WayOut::Segv || way == WayOut::Abort ||
           way == WayOut::Quit;
}

// What else holds while the game dies.
enum class Setting {
    Plain,
    // The game forked a child without exec (as SDL's message box does) that holds a copy of
    // the watcher's socket for 4 s after the game's death.
    ForkedChild,
    // The game inherited SIGALRM ignored, and the X server is stopped when the game dies and
    // started again only after the watcher's 10 s limit: the watcher gives up then, as its
    // limit says, instead of waiting for the server for good.
    AlarmIgnoredServerStopped,
};

struct WayOutCase {
    WayOut way;
    const char* name;
    Setting setting = Setting::Plain;
};

// The name a process goes by ("snake-display" for the display watcher).
std::string processName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The game's display watcher among its children, or 0.
pid_t watcherOf(pid_t game)
{
    for (pid_t child : childrenOf(game)) {
        if (processName(child) == "snake-display") return child;
    }
    return 0;
}

// Plays each case on the switching display with openbox: Yes, the display at 800 x 600 under
// the game (the first case also checks the window and the picture), then that way out, and the
// display back at 1024 x 768 (after a death within 2 s of it, the watcher's doing); 1 s after
// the end no process of the game is left.
class FullScreenWaysOut : public GameSession {
protected:
    void playAndLeave(std::initializer_list<WayOutCase> cases);
};

void FullScreenWaysOut::playAndLeave(std::initializer_list<WayOutCase> cases)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_EQ(displayMode(), "1024x768");

    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The game inherits the environment and the ignored signals of this process.
        struct sigaction alarmBefore {};
        sigaction(SIGALRM, nullptr, &alarmBefore);
        if (c.setting == Setting::ForkedChild) {
#ifdef FORKED_CHILD_LIBRARY
            setenv("LD_PRELOAD", FORKED_CHILD_LIBRARY, 1);
#else
            std::printf("[ skipped  ] %s: no preloading in the sanitized build\n", c.name);
            continue;
#endif
        }
        if (c.setting == Setting::AlarmIgnoredServerStopped) signal(SIGALRM, SIG_IGN);
        Shot menu;
        launchFullScreen(&menu, c.name);
        unsetenv("LD_PRELOAD");
        sigaction(SIGALRM, &alarmBefore, nullptr);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitForDisplayMode("800x600")) << "the display runs " << displayMode();
        if (first) {
            // The full-screen game: the display at 800 x 600 under a frameless window over all
            // of it.
            EXPECT_EQ(displayMode(), "800x600");
            expectFramelessAtCorner();
            EXPECT_EQ(menu.width, 800);
            EXPECT_EQ(menu.height, 600);
            expectBorderCorners(menu, view());
            EXPECT_FALSE(errorBoxShown());
            first = false;
        }

        // The game's processes: itself and its display watcher (and the child it forked).
        EXPECT_EQ(childrenOf(game().pid()).size(), c.setting == Setting::ForkedChild ? 2u : 1u);
        pid_t watcher = watcherOf(game().pid());
        ASSERT_NE(watcher, 0) << "the game runs no display watcher";
        std::vector<pid_t> processes{watcher, game().pid()};
        std::vector<pid_t> forked = childrenOf(game().pid());
        forked.erase(std::remove(forked.begin(), forked.end(), watcher), forked.end());

        int code = -1;
        auto died = std::chrono::steady_clock::now();
        switch (c.way) {
        case WayOut::Close: code = closeGame(); break;
        case WayOut::F1:
            ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "f1-running"));
            ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 5000, "f1-pause"));
            code = holdKeyUntilExit(XK_F1);
            break;
        case WayOut::Two:
            // Started, the snake climbs into the top border by itself.
            ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "two-running"));
            ASSERT_TRUE(waitForScreen(GameScreen::Death, 20000, "two-death"));
            code = holdKeyUntilExit(XK_2);
            break;
        default:
            if (c.setting == Setting::AlarmIgnoredServerStopped) {
                ASSERT_NO_FATAL_FAILURE(stopDisplay());
            }
            died = std::chrono::steady_clock::now();
            ASSERT_EQ(::kill(game().pid(), signalOf(c.way)), 0);
            code = waitForExit();
            break;
        }
        auto ended = std::chrono::steady_clock::now();
        if (c.setting == Setting::AlarmIgnoredServerStopped) {
            // Nothing of this test may ask the stopped server anything meanwhile.
            bool gaveUp = waitFor([&] { return !processRuns(watcher); }, 12000);
            continueDisplay();
            EXPECT_EQ(code, 128 + signalOf(c.way));
            EXPECT_TRUE(gaveUp) << "the watcher still waits for the stopped server after 12 s";
            // The watcher gave up: the player sets the desktop's mode back himself.
            ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
            ASSERT_TRUE(setDisplayMode(1024, 768));
        } else if (deadly(c.way)) {
            EXPECT_EQ(code, 128 + signalOf(c.way));
            EXPECT_TRUE(waitForDisplayMode("1024x768", 2000))
                << "2 s after the " << c.name << " the display runs " << displayMode();
            auto back = std::chrono::steady_clock::now();
            std::printf(
                "[ watcher  ] %s: 1024x768 before the game, 800x600 in it, %s %lld ms after the "
                "signal\n",
                c.name, displayMode().c_str(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(back - died).count()));
        } else {
            EXPECT_EQ(code, 0);
        }
        EXPECT_TRUE(waitForDisplayMode("1024x768"))
            << "after the game the display runs " << displayMode();
        bool gone = waitFor(
            [&] {
                for (pid_t pid : processes) {
                    if (processRuns(pid)) return false;
                }
                return true;
            },
            1000 - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - ended)
                                        .count()));
        EXPECT_TRUE(gone) << "a process of the game still runs 1 s after its end";
        // The forked child holds the game's X connection, and so its window, until it ends.
        EXPECT_TRUE(waitFor(
            [&] {
                return std::none_of(forked.begin(), forked.end(), processRuns);
            },
            6000));
    }
}

TEST_F(FullScreenWaysOut, YesRunsTheDisplayAt800x600AndTheGamesExitsGiveTheDesktopModeBack)
{
    playAndLeave({{WayOut::Close, "close"}, {WayOut::F1, "f1"}, {WayOut::Two, "two"}});
}

TEST_F(FullScreenWaysOut, TerminationSignalsInFullScreenGiveTheDesktopModeBack)
{
    playAndLeave(
        {{WayOut::Term, "sigterm"}, {WayOut::Interrupt, "sigint"}, {WayOut::HangUp, "sighup"}});
}

TEST_F(FullScreenWaysOut, ACrashOrKillInFullScreenGivesTheDesktopModeBack)
{
    // The deaths write no core file, which would hold the game's end back for its length. In the
    // sanitized build the sanitizer would catch SIGSEGV and end the game its own way: the signals
    // do what they do in the player's build.
    struct rlimit noCore = {0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string before = sanitizer ? sanitizer : "";
    setenv("ASAN_OPTIONS",
           (before + (before.empty() ? "" : ":") + "handle_segv=0:handle_abort=0").c_str(), 1);
    playAndLeave({{WayOut::Kill, "sigkill"},
                  {WayOut::Segv, "sigsegv"},
                  {WayOut::Abort, "sigabrt"},
                  {WayOut::Quit, "sigquit"},
                  {WayOut::Kill, "sigkill-with-a-forked-child", Setting::ForkedChild},
                  {WayOut::Kill, "sigkill-alarm-ignored-server-stopped",
                   Setting::AlarmIgnoredServerStopped}});
    if (sanitizer) {
        setenv("ASAN_OPTIONS", before.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
}

TEST_F(FullScreen, AModeThePlayerChoseWhileTheGameRanStaysAfterItIsKilled)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay("dummy-1024x768-800x600-640x480.conf"));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launchFullScreen());
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
    std::vector<pid_t> watcher = childrenOf(game().pid());
    ASSERT_EQ(watcher.size(), 1u) << "the game runs no display watcher";

    ASSERT_TRUE(setDisplayMode(640, 480));  // the player, through XRandR
    ASSERT_TRUE(waitForDisplayMode("640x480")) << displayMode();
    ASSERT_EQ(::kill(game().pid(), SIGKILL), 0);
    EXPECT_EQ(waitForExit(), 128 + SIGKILL);
    // The watcher has looked at the display when it ends.
    EXPECT_TRUE(waitFor([&] { return !processRuns(watcher[0]); }, 2000))
        << "the watcher still runs";
    EXPECT_EQ(displayMode(), "640x480");
}

// The watcher keeps nothing of the game's open but its socket and the game's process
// descriptor, also what the game inherited past descriptor 1024, and the game reaps it should
// it end first; the game then still gives the desktop its mode back itself.
TEST_F(FullScreen, TheWatcherHoldsOnlyItsOwnDescriptorsAndIsReapedShouldItEndFirst)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    const int inherited = 1500;
    int file = open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(dup2(file, inherited), inherited);
    close(file);
    launchFullScreen();
    close(inherited);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
    pid_t watcher = watcherOf(game().pid());
    ASSERT_NE(watcher, 0) << "the game runs no display watcher";

    std::vector<int> open;
    DIR* fds = opendir(("/proc/" + std::to_string(watcher) + "/fd").c_str());
    ASSERT_NE(fds, nullptr);
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] != '.') open.push_back(std::atoi(entry->d_name));
    }
    closedir(fds);
    std::sort(open.begin(), open.end());
    ASSERT_GE(open.size(), 3u);
    EXPECT_EQ(std::vector<int>(open.begin(), open.begin() + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(open.size(), 5u) << "beside the standard three, the watcher holds "
                               << open.size() - 3 << " descriptors, not its two";
    EXPECT_EQ(std::count(open.begin(), open.end(), inherited), 0)
        << "the watcher holds descriptor " << inherited;

    ASSERT_EQ(::kill(watcher, SIGKILL), 0);
    EXPECT_TRUE(waitFor([&] { return access(("/proc/" + std::to_string(watcher)).c_str(), F_OK) != 0; },
                        2000))
        << "the watcher stays a zombie while the game runs";
    EXPECT_EQ(closeGame(), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
}

// The player's desktop runs 640 x 480 on a screen of that size: the display lists 800 x 600 but
// refuses to switch to it there, and the game says so and runs windowed.
TEST_F(FullScreen, ADisplayThatRefusesTheSwitchMakesTheGameSayItAndRunWindowed)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay("dummy-1024x768-800x600-640x480.conf"));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_TRUE(setDisplayMode(640, 480));
    ASSERT_TRUE(setDisplaySize(640, 480));
    ASSERT_TRUE(waitForDisplayMode("640x480")) << displayMode();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NO_FATAL_FAILURE(acknowledgeBox("Error"));
    // The framed window is larger than the screen, so X gives no picture of it.
    ASSERT_NE(waitForGameWindow(), 0u);
    WindowGeometry client = windowGeometry(), frame = frameGeometry();
    EXPECT_LT(client.width, 800);
    EXPECT_LT(client.height, 600);
    EXPECT_GT(frame.height, client.height) << "the game runs without a frame";
    EXPECT_EQ(displayMode(), "640x480");
    EXPECT_EQ(closeGame(), 0);
    EXPECT_EQ(displayMode(), "640x480");
}

TEST_F(FullScreen, TheSwitchMessageGoesWindowedWithTheDesktopModeAndBackToFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launchFullScreen());
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();

    for (bool fullScreenNext : {false, true}) {
        XWindow before = gameWindow;
        switchScreenMode();
        ASSERT_NE(waitForGameWindow(15000, before), 0u) << "no new window after the switch";
        Shot menu;
        ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000,
                                  fullScreenNext ? "full-screen-again" : "windowed", &menu));
        if (fullScreenNext) {
            ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
            expectFramelessAtCorner();
            expectBorderCorners(menu, view());
        } else {
            ASSERT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
            WindowGeometry client = windowGeometry(), frame = frameGeometry();
            EXPECT_EQ(client.width, 800);
            EXPECT_EQ(client.height, 600);
            EXPECT_GT(frame.height, client.height) << "the windowed game has a frame";
        }
    }
    EXPECT_EQ(closeGame(), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
}

TEST_F(FullScreen, LosingTheFocusMinimisesTheGameWithTheDesktopModeUntilItIsRestored)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay(SWITCHING_DISPLAY));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(launchFullScreen());
    ASSERT_TRUE(waitForDisplayMode("800x600")) << displayMode();
    Projection v = view();
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, "running"));

    // The player clicks into the game, which so has the keyboard focus (a window manager may
    // only offer it); the snake takes a step or two while the game learns of it.
    ASSERT_TRUE(focusGame()) << "the game has no focus";
    SceneView before;
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            before = readScene(s, v);
            return before.screen == GameScreen::Running && before.hasHead;
        },
        5000, "focused"));
    const float focusedAt = before.head.y;
    // Another window comes to the front: the game goes out of the way and the desktop is back.
    // The last shot of the game tells where the snake was.
    ASSERT_TRUE(waitForShot(
        [&](const Shot& s) {
            before = readScene(s, v);
            return before.screen == GameScreen::Running && before.hasHead &&
                   before.head.y >= focusedAt + 1.0f;
        },
        5000, "climbing"));
    XWindow other = openOtherWindow("another program");
    ASSERT_TRUE(waitUntilHidden(v, &before)) << "the game window is still shown";
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();

    // Minimised, the game stands still; restored, it goes on from where it stood, at 800 x 600.
    ASSERT_NO_FATAL_FAILURE(expectIdleWhileHidden());
    closeOtherWindow(other);
    ASSERT_NO_FATAL_FAILURE(expectRestoredWhereItStood(v, before));
    EXPECT_TRUE(waitForDisplayMode("800x600")) << "restored, the display runs " << displayMode();
    WindowGeometry client = windowGeometry();
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);

    EXPECT_EQ(closeGame(), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << displayMode();
}

TEST_F(FullScreen, ADisplayWithout800x600MakesTheGameRunWindowed)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay("dummy-1024x768.conf"));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NO_FATAL_FAILURE(acknowledgeBox("Error"));
    ASSERT_NE(waitForGameWindow(), 0u);
    // The picture is drawn for 800 x 600 on the smaller client area, cut at the top.
    EXPECT_TRUE(waitForDrawnFrame(15000, "windowed"));
    WindowGeometry client = windowGeometry();
    EXPECT_LT(client.width, 800);
    EXPECT_LT(client.height, 600);
    EXPECT_EQ(displayMode(), "1024x768");
    EXPECT_EQ(closeGame(), 0);
}

}  // namespace
