// SPDX-License-Identifier: MIT
// xdrive.cpp: the outside player from the command line, for the scripts that play the real game
// (tools/xsession.sh, so tools/screenshots.sh and the install tests). DISPLAY names the server.
//
//   xdrive x-server WxHxD                  starts a private Xvfb of that screen, prints its
//                                          display (":N") once it takes clients, and ends it
//                                          on SIGTERM, SIGINT or SIGHUP, or when its parent ends
//   xdrive wait-window TITLE [TIMEOUT_MS]  prints the id of a viewable window titled exactly
//                                          TITLE once there is one (default 30000 ms)
//   xdrive answer yes|no [TIMEOUT_MS]      waits for the start-up question and answers it
//   xdrive wait-drawn ID [TIMEOUT_MS]      waits until the game window ID shows a drawn frame,
//                                          known by its green apple (default 30000 ms)
//   xdrive wait-screen ID SCREEN [TIMEOUT_MS]
//                                          waits until the game window ID shows SCREEN:
//                                          skill-menu, running, pause, death, level-complete
//   xdrive hold-until-screen ID KEY SCREEN [TIMEOUT_MS]
//                                          holds KEY down until the game window ID shows
//                                          SCREEN (a key acts while it is held), then lets go
//   xdrive focus ID                        gives window ID the keyboard focus and waits (up
//                                          to 2 s) until the server reports it there
//   xdrive tap KEY [HOLD_MS]               presses and releases KEY, an X key symbol name
//                                          ("space", "Escape", "F1", "2"), held HOLD_MS (50)
//   xdrive shot ID FILE                    saves the game window ID as a PNG; prints its size
//                                          and the pixels of each of the game's colours:
//                                          "800x600 white=N green=N yellow=N red=N"
// With --wine (first), the game is the Windows program under Wine: its start-up question takes
// No with 'n', and its pictures are of the client area inside the frame Wine draws.
// Exit code 0 on success, 1 when the display, the window or the file fails, 2 on bad usage.
#include "files.h"
#include "outside_player.h"
#include "png_writer.h"
#include "x_server.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: xdrive [--wine] x-server WxHxD | wait-window TITLE [TIMEOUT_MS] |\n"
                 "              answer yes|no [TIMEOUT_MS] | wait-drawn ID [TIMEOUT_MS] |\n"
                 "              wait-screen ID SCREEN [TIMEOUT_MS] |\n"
                 "              hold-until-screen ID KEY SCREEN [TIMEOUT_MS] | focus ID |\n"
                 "              tap KEY [HOLD_MS] | shot ID FILE\n");
    return 2;
}

// A window id as xdrive prints it (decimal); 0 when the text is none.
XWindow windowId(const char* text)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(text, &end, 0);
    return end != text && *end == '\0' ? id : 0;
}

int waitWindow(XDriver& driver, const char* title, int timeoutMs)
{
    XWindow found = 0;
    if (!waitFor([&] { return (found = driver.findWindow(title)) != 0; }, timeoutMs, 50)) {
        std::fprintf(stderr, "xdrive: no window titled \"%s\" within %d ms\n", title, timeoutMs);
        return 1;
    }
    std::printf("%lu\n", found);
    return 0;
}

// The game's picture: the client area of window ID as the target finds it.
bool picture(GameTarget& target, XDriver& driver, XWindow window, Shot* out, Projection* view)
{
    const XWindow client = target.clientArea(driver, window);
    WindowGeometry where;
    if (client == 0 || !driver.geometry(client, &where) || !driver.screenshot(client, out)) {
        return false;
    }
    view->width = where.width;
    view->height = where.height;
    return true;
}

// The screens by their names on the command line.
bool screenNamed(const std::string& name, GameScreen* screen)
{
    const struct {
        const char* name;
        GameScreen screen;
    } names[] = {{"skill-menu", GameScreen::SkillMenu},
                 {"running", GameScreen::Running},
                 {"pause", GameScreen::Pause},
                 {"death", GameScreen::Death},
                 {"level-complete", GameScreen::LevelDone}};
    for (const auto& entry : names) {
        if (name == entry.name) {
            *screen = entry.screen;
            return true;
        }
    }
    return false;
}

// Waits until the game window shows `screen`, holding `key` meanwhile when it is not NoSymbol.
int waitScreen(GameTarget& target, XDriver& driver, XWindow window, GameScreen screen, KeySym key,
               int timeoutMs)
{
    if (key != NoSymbol) driver.pressKey(key);
    GameScreen seen = GameScreen::Other;
    const bool shown = waitFor(
        [&] {
            Shot shot;
            Projection view;
            seen = picture(target, driver, window, &shot, &view) ? readScreen(shot, view)
                                                                 : GameScreen::Other;
            return seen == screen;
        },
        timeoutMs, 20);
    if (key != NoSymbol) driver.releaseKey(key);
    if (!shown) {
        std::fprintf(stderr,
                     "xdrive: window %lu did not show the %s within %d ms (it shows the %s)\n",
                     window, screenName(screen), timeoutMs, screenName(seen));
    }
    return shown ? 0 : 1;
}

// Runs a private Xvfb until a signal to end comes; the end of the parent (the script) sends one.
int xServer(const char* screen)
{
    int width = 0, height = 0, depth = 0;
    if (std::sscanf(screen, "%dx%dx%d", &width, &height, &depth) != 3) return usage();
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    XServer server;
    if (!server.startXvfb(width, height, depth)) {
        std::fprintf(stderr, "xdrive: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("%s\n", server.display().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    server.stop();
    return 0;
}

// A drawn frame of the game always shows the green apple; a window not yet drawn shows black
// or the server's background weave, neither of which has green in it.
int waitDrawn(GameTarget& target, XDriver& driver, XWindow window, int timeoutMs)
{
    const bool drawn = waitFor(
        [&] {
            Shot shot;
            Projection view;
            return picture(target, driver, window, &shot, &view) &&
                   !findBlobs(classify(shot), Colour::Green, 20).empty();
        },
        timeoutMs, 50);
    if (!drawn)
        std::fprintf(stderr, "xdrive: window %lu drew no frame within %d ms\n", window, timeoutMs);
    return drawn ? 0 : 1;
}

int shot(GameTarget& target, XDriver& driver, XWindow window, const char* file)
{
    Shot picture;
    Projection view;
    if (!::picture(target, driver, window, &picture, &view)) {
        std::fprintf(stderr, "xdrive: window %lu cannot be read\n", window);
        return 1;
    }
    if (!writePng(file, picture.width, picture.height, picture.rgb)) {
        std::fprintf(stderr, "xdrive: cannot write %s\n", file);
        return 1;
    }
    const ColourMap colours = classify(picture);
    const Colour counted[] = {Colour::White, Colour::Green, Colour::Yellow, Colour::Red};
    const char* const names[] = {"white", "green", "yellow", "red"};
    std::printf("%dx%d", picture.width, picture.height);
    for (int c = 0; c < 4; ++c) {
        long pixels = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                pixels += colours.has(x, y, counted[c]) ? 1 : 0;
            }
        }
        std::printf(" %s=%ld", names[c], pixels);
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool wine = argc > 1 && std::strcmp(argv[1], "--wine") == 0;
    if (wine) {
        --argc;
        ++argv;
    }
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "x-server" && argc == 3) return xServer(argv[2]);
    XDriver driver;
    if (!driver.open()) {
        std::fprintf(stderr, "xdrive: cannot open the display (DISPLAY, XTest)\n");
        return 1;
    }
    // Only the target's knowledge of its program's windows and keys is used here: the scripts
    // start the game themselves.
    std::unique_ptr<GameTarget> target;
    if (wine) {
        target = std::make_unique<WineTarget>("SphereSnake.exe", "", "");
    } else {
        target = std::make_unique<LinuxTarget>("sphere-snake");
    }
    auto timeoutAt = [&](int index) { return argc > index ? std::atoi(argv[index]) : 30000; };
    const XWindow window = windowId(argv[2]);
    GameScreen screen;
    if (command == "wait-window" && argc <= 4) {
        return waitWindow(driver, argv[2], timeoutAt(3));
    }
    if (command == "answer" && argc <= 4 &&
        (std::strcmp(argv[2], "yes") == 0 || std::strcmp(argv[2], "no") == 0)) {
        OutsidePlayer player(*target, driver, "/");
        if (player.answerStartQuestion(std::strcmp(argv[2], "yes") == 0, timeoutAt(3))) return 0;
        std::fprintf(stderr, "xdrive: %s\n", player.error().c_str());
        return 1;
    }
    if (command == "wait-drawn" && argc <= 4 && window != 0) {
        return waitDrawn(*target, driver, window, timeoutAt(3));
    }
    if (command == "wait-screen" && argc <= 5 && window != 0 && screenNamed(argv[3], &screen)) {
        return waitScreen(*target, driver, window, screen, NoSymbol, timeoutAt(4));
    }
    if (command == "hold-until-screen" && argc <= 6 && argc >= 5 && window != 0 &&
        XStringToKeysym(argv[3]) != NoSymbol && screenNamed(argv[4], &screen)) {
        return waitScreen(*target, driver, window, screen, XStringToKeysym(argv[3]), timeoutAt(5));
    }
    if (command == "focus" && argc == 3 && window != 0) {
        driver.focus(window);
        const bool focused = waitFor([&] { return driver.inputFocus() == window; }, 2000, 10);
        if (!focused) std::fprintf(stderr, "xdrive: window %lu did not take the focus\n", window);
        return focused ? 0 : 1;
    }
    if (command == "tap" && argc <= 4) {
        const KeySym key = XStringToKeysym(argv[2]);
        if (key == NoSymbol) {
            std::fprintf(stderr, "xdrive: no key symbol named %s\n", argv[2]);
            return 2;
        }
        driver.tapKey(key, argc == 4 ? std::atoi(argv[3]) : 50);
        return 0;
    }
    if (command == "shot" && argc == 4 && window != 0) {
        return shot(*target, driver, window, argv[3]);
    }
    return usage();
}
