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
//                                          known by its border lines (default 30000 ms)
//   xdrive wait-screen ID SCREEN [TIMEOUT_MS]
//                                          waits until the game window ID shows SCREEN:
//                                          skill-menu, running, pause, death, level-complete
//   xdrive hold-until-screen ID KEY SCREEN [TIMEOUT_MS]
//                                          holds KEY down until the game window ID shows
//                                          SCREEN (a key acts while it is held), then lets go
//   xdrive hold-until-gone ID KEY [TIMEOUT_MS]
//                                          holds KEY down until the game window ID goes (the
//                                          game ended), then lets go
//   xdrive class ID                        prints the window's class (WM_CLASS's second string)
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
                 "              hold-until-screen ID KEY SCREEN [TIMEOUT_MS] |\n"
                 "              hold-until-gone ID KEY [TIMEOUT_MS] | class ID | focus ID |\n"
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

// Saves the game's picture and prints its size and the pixels of each of the game's colours.
int shot(OutsidePlayer& player, const char* file)
{
    const Shot picture = player.shoot();
    if (picture.empty()) {
        std::fprintf(stderr, "xdrive: window %lu cannot be read\n", player.gameWindow());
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

// The verb's outcome: 0, or 1 with the player's reason on stderr.
int outcome(OutsidePlayer& player, bool done)
{
    if (!done) std::fprintf(stderr, "xdrive: %s\n", player.error().c_str());
    return done ? 0 : 1;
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
    // The scripts start the game themselves: the player plays the window they name.
    OutsidePlayer player(*target, driver, "/");
    auto timeoutAt = [&](int index) { return argc > index ? std::atoi(argv[index]) : 30000; };
    const XWindow window = windowId(argv[2]);
    player.useGameWindow(window);
    GameScreen screen;
    const KeySym key = argc > 3 ? XStringToKeysym(argv[3]) : NoSymbol;
    if (command == "wait-window" && argc <= 4) {
        const XWindow found = player.waitForWindow(argv[2], timeoutAt(3));
        if (found != 0) std::printf("%lu\n", found);
        return outcome(player, found != 0);
    }
    if (command == "answer" && argc <= 4 &&
        (std::strcmp(argv[2], "yes") == 0 || std::strcmp(argv[2], "no") == 0)) {
        return outcome(player,
                       player.answerStartQuestion(std::strcmp(argv[2], "yes") == 0, timeoutAt(3)));
    }
    if (command == "wait-drawn" && argc <= 4 && window != 0) {
        return outcome(player, player.waitForDrawnFrame(timeoutAt(3), 20));
    }
    if (command == "wait-screen" && argc <= 5 && window != 0 && screenNamed(argv[3], &screen)) {
        return outcome(player, player.waitForScreen(screen, timeoutAt(4), ""));
    }
    if (command == "hold-until-screen" && argc <= 6 && argc >= 5 && window != 0 &&
        key != NoSymbol && screenNamed(argv[4], &screen)) {
        return outcome(player, player.holdKeyUntilScreen(key, screen, timeoutAt(5), ""));
    }
    if (command == "hold-until-gone" && argc <= 5 && argc >= 4 && window != 0 && key != NoSymbol) {
        return outcome(player, player.holdKeyUntilGone(key, timeoutAt(4)));
    }
    if (command == "class" && argc == 3 && window != 0) {
        const std::string name = player.windowClass();
        if (!name.empty()) std::printf("%s\n", name.c_str());
        return name.empty() ? 1 : 0;
    }
    if (command == "focus" && argc == 3 && window != 0) {
        return outcome(player, player.takeFocus(2000));
    }
    if (command == "tap" && argc <= 4) {
        const KeySym tapped = XStringToKeysym(argv[2]);
        if (tapped == NoSymbol) {
            std::fprintf(stderr, "xdrive: no key symbol named %s\n", argv[2]);
            return 2;
        }
        player.tap(tapped, argc == 4 ? std::atoi(argv[3]) : 50);
        return 0;
    }
    if (command == "shot" && argc == 4 && window != 0) return shot(player, argv[3]);
    return usage();
}
