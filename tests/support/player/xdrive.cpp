// SPDX-License-Identifier: MIT
// xdrive.cpp: the outside driver from the command line, for the scripts that play the real game
// (tools/xsession.sh, so tools/screenshots.sh and the install tests). DISPLAY names the server.
//
//   xdrive wait-window TITLE [TIMEOUT_MS]  prints the id of a viewable window titled exactly
//                                          TITLE once there is one (default 30000 ms)
//   xdrive wait-drawn ID [TIMEOUT_MS]      waits until window ID shows a drawn frame of the
//                                          game, known by its green apple (default 30000 ms)
//   xdrive focus ID                        gives window ID the keyboard focus and waits (up
//                                          to 2 s) until the server reports it there
//   xdrive tap KEY [HOLD_MS]               presses and releases KEY, an X key symbol name
//                                          ("space", "Escape", "F1", "2"), held HOLD_MS (50)
//   xdrive shot ID FILE                    saves window ID as a PNG; prints its size and the
//                                          pixels of each of the game's colours:
//                                          "800x600 white=N green=N yellow=N red=N"
// Exit code 0 on success, 1 when the display, the window or the file fails, 2 on bad usage.
#include "picture.h"
#include "png_writer.h"
#include "x_driver.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(
        stderr,
        "usage: xdrive wait-window TITLE [TIMEOUT_MS] | wait-drawn ID [TIMEOUT_MS] | focus ID |\n"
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

// A drawn frame of the game always shows the green apple; a window not yet drawn shows black
// or the server's background weave, neither of which has green in it.
int waitDrawn(XDriver& driver, XWindow window, int timeoutMs)
{
    const bool drawn = waitFor(
        [&] {
            Shot picture;
            return driver.screenshot(window, &picture) &&
                   !findBlobs(classify(picture), Colour::Green, 20).empty();
        },
        timeoutMs, 50);
    if (!drawn)
        std::fprintf(stderr, "xdrive: window %lu drew no frame within %d ms\n", window, timeoutMs);
    return drawn ? 0 : 1;
}

int shot(XDriver& driver, XWindow window, const char* file)
{
    Shot picture;
    if (!driver.screenshot(window, &picture)) {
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
    if (argc < 3) return usage();
    const std::string command = argv[1];
    XDriver driver;
    if (!driver.open()) {
        std::fprintf(stderr, "xdrive: cannot open the display (DISPLAY, XTest)\n");
        return 1;
    }
    if (command == "wait-window" && argc <= 4) {
        return waitWindow(driver, argv[2], argc == 4 ? std::atoi(argv[3]) : 30000);
    }
    if (command == "wait-drawn" && argc <= 4 && windowId(argv[2]) != 0) {
        return waitDrawn(driver, windowId(argv[2]), argc == 4 ? std::atoi(argv[3]) : 30000);
    }
    if (command == "focus" && argc == 3 && windowId(argv[2]) != 0) {
        const XWindow window = windowId(argv[2]);
        driver.focus(window);
        const bool focused = waitFor(
            [&] {
                Window holder = 0;
                int revert = 0;
                XGetInputFocus(driver.display(), &holder, &revert);
                return holder == window;
            },
            2000, 10);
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
        XSync(driver.display(), False);
        return 0;
    }
    if (command == "shot" && argc == 4 && windowId(argv[2]) != 0) {
        return shot(driver, windowId(argv[2]), argv[3]);
    }
    return usage();
}
