// SPDX-License-Identifier: MIT
// soak_driver.cpp: plays the real game on a private Xvfb with random key presses for a while,
// switching the screen mode at even intervals and sending junk client messages, and watches
// the process: no crash, no resident memory growing with the switches or after a warm-up,
// nothing reported on stderr.
//
//   soak_driver PROGRAM SECONDS SWITCHES [--no-rss-check] [--verbose] [--seed N]
//
// --verbose prints every one-second sample of the resident memory and the median after each
// number of switches.
//
// The game runs in a fresh temporary folder with MESA_DEBUG=1, so that Mesa reports every
// GL error on stderr. The start-up question is answered No, a "Mode Switch Failed" box OK. '2' and F1 would end the game and are never pressed; should the game still end with
// exit code 0, it is started again and the run counted. Exit code 0 when the soak passed.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "driver_setup.h"
#include "files.h"
#include "outside_player.h"
#include "shell/standin/remote_message.h"

namespace {

using Clock = std::chrono::steady_clock;

const long switchMessage = 0x0401;  // WM_USER + 1
// More than this per switch is a leak. The unchanged game measures 0 to +86 kB per switch
// over the second half of a short run (its memory creeps with the switches in some runs), a
// game made to leak 256 kB a switch +285 to +301 kB.
const double maxGrowthPerSwitchKb = 160.0;

// Keys pressed at random: the game's own (less '2' and F1), and a few it ignores.
const XKey playKeys[] = {XK_Up,    XK_Down,  XK_Left,    XK_Right,    XK_Up,    XK_Down, XK_Left,
                         XK_Right, XK_space, XK_space,   XK_Escape,   XK_1,     XK_3,    XK_a,
                         XK_F5,    XK_Tab,   XK_Shift_L, XK_KP_Enter, XK_Delete};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Junk another program might send: wrong atoms, formats and message numbers, random data.
void sendJunk(OutsidePlayer& player, std::mt19937& random)
{
    const long numbers[] = {0x0012 /* WM_QUIT */,
                            0x0010 /* WM_CLOSE */,
                            0x0100 /* key */,
                            0x03FF,
                            0x0400,
                            0x0402,
                            0xBFFF,
                            0xC000,
                            -1,
                            static_cast<long>(random()) << 20};
    const long number = numbers[random() % (sizeof numbers / sizeof numbers[0])];
    switch (random() % 3) {
    case 0: player.sendMessage(STANDIN_MESSAGE_ATOM, 32, number, random(), random()); break;
    case 1: player.sendMessage(STANDIN_MESSAGE_ATOM, 8, switchMessage, random(), 0); break;
    default: player.sendMessage("SOMEBODY_ELSES_MESSAGE", 32, switchMessage, 0, 0); break;
    }
}

// Starts the game again in its folder, its output appended to what `output` holds: a restarted
// game's log starts empty, so what the runs before wrote is kept there. Answers the start-up
// question No and waits for the game window; 0 when it does not show within two minutes.
XWindow startGame(OutsidePlayer& player, const std::string& log, std::string* output)
{
    std::string earlier;
    if (readFile(log, &earlier)) *output += earlier;
    if (!player.start("game") || !player.answerStartQuestion(false, 120000)) return 0;
    return player.waitForGameWindow(120000);
}

// An exit code of ChildProcess (128 + the signal for a killed process).
std::string describeExit(int code)
{
    char text[64];
    if (code > 128) {
        std::snprintf(text, sizeof text, "killed by signal %d (%s)", code - 128,
                      strsignal(code - 128));
    } else {
        std::snprintf(text, sizeof text, "exit code %d", code);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM SECONDS SWITCHES [--no-rss-check] [--verbose] [--seed N]\n",
                     argv[0]);
        return 2;
    }
    // 800x600 is the mode the game asks for, so the full-screen switch succeeds.
    DriverSetUp setUp;
    if (!setUp.start("soak", argv[1], 800, 600)) return setUp.failure;
    const char* program = setUp.program.c_str();
    const double seconds = std::atof(argv[2]);
    const int switches = std::atoi(argv[3]);
    bool checkRss = true;
    bool verbose = false;
    unsigned seed = static_cast<unsigned>(time(nullptr));
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-rss-check") == 0) checkRss = false;
        if (std::strcmp(argv[i], "--verbose") == 0) verbose = true;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = std::atoi(argv[++i]);
    }
    std::mt19937 random(seed);
    std::printf("soak: %s for %.0f s with %d screen-mode switches, seed %u\n", program, seconds,
                switches, seed);

    const std::string folder = setUp.folder;
    const std::string log = folder + "/game.log";

    int runs = 1;
    std::string output;  // what the game wrote in the runs before this one
    // MESA_DEBUG=1: Mesa reports every GL error on stderr.
    LinuxTarget target(program, {"MESA_DEBUG=1"});
    OutsidePlayer player(target, setUp.x, folder, folder);
    ChildProcess& game = player.process();
    XWindow window = startGame(player, log, &output);
    if (window == 0) {
        std::fprintf(stderr, "soak: the game window did not show (log in %s)\n", log.c_str());
        game.kill();
        return 1;
    }

    const Clock::time_point start = Clock::now();
    // The switches come at even intervals after a settling time; between two switches the
    // memory is sampled ten times a second (the first half second after a switch, while the
    // window is made again, left out). A leak in the window's re-creation shows as memory that
    // climbs with the number of switches. A short run (the one in the test command) switches
    // during its first two thirds and keeps the last third for the check below; a long run
    // spreads the switches over the whole time.
    const double settle = std::min(10.0, seconds / 6.0);
    const double switchEnd = seconds < 300 ? seconds * 2.0 / 3.0 : seconds;
    const double switchGap = (switchEnd - settle) / (switches + 1);
    double nextSwitch = settle + switchGap;
    // Mesa's llvmpipe allocates and frees megabytes within every frame, so single samples swing
    // by 1 to 2 MB and the heap's high-water mark settles in the first half minute (and creeps
    // over the first switches). Judged is the median of the first ten samples after the
    // warm-up against that of the last ten; a short run's warm-up ends after its last switch.
    const double warmUp = seconds < 300 ? switchEnd : std::max(30.0, seconds / 10.0);
    std::vector<long> afterWarmUp;
    long firstRss = player.residentKb();
    double nextSample = 1.0;
    double lastSwitch = 0.0;
    std::vector<std::vector<long>> perSwitch(1);  // samples after 0, 1, 2, ... switches
    double nextSwitchSample = settle;
    bool restarted = false;
    int switchesSent = 0;
    long keyPresses = 0;
    long junkSent = 0;
    bool failed = false;
    std::string failure;

    struct Held {
        XKey key;
        double until;
    };
    std::vector<Held> held;

    while (secondsSince(start) < seconds) {
        const double now = secondsSince(start);
        int code = 0;
        if (game.waitExit(0, &code)) {
            if (code == 0) {
                // A normal end (a key sequence we did not foresee): play on in a new run.
                ++runs;
                held.clear();
                window = startGame(player, log, &output);
                if (window == 0) {
                    failure = "the game window did not show again";
                    failed = true;
                    break;
                }
                afterWarmUp.clear();  // memory is measured per process
                restarted = true;     // the switches so far were another process's
                continue;
            }
            failure = "the game ended: " + describeExit(code);
            failed = true;
            break;
        }

        // The window is a new one after every switch: take it up; a "Mode Switch Failed"
        // box is answered.
        player.followGameWindow();
        player.answerBoxIfShown("Error");

        for (auto it = held.begin(); it != held.end();) {
            if (it->until <= now) {
                player.release(it->key);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        if (held.size() < 3) {
            const XKey key = playKeys[random() % (sizeof playKeys / sizeof playKeys[0])];
            const bool alreadyHeld =
                std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.key == key; });
            if (!alreadyHeld) {
                player.focus();
                player.press(key);
                held.push_back(Held{key, now + 0.01 * static_cast<double>(1 + random() % 40)});
                ++keyPresses;
            }
        }
        if (random() % 50 == 0) {
            sendJunk(player, random);
            ++junkSent;
        }
        if (switchesSent < switches && now >= nextSwitch) {
            player.switchScreenMode();
            ++switchesSent;
            perSwitch.emplace_back();
            lastSwitch = now;
            nextSwitch += switchGap;
        }
        if (now >= nextSwitchSample) {
            if (now - lastSwitch >= 0.5 || switchesSent == 0) {
                const long rss = player.residentKb();
                if (rss > 0) perSwitch.back().push_back(rss);
            }
            nextSwitchSample += 0.1;
        }
        if (now >= nextSample) {
            const long rss = player.residentKb();
            if (now >= warmUp && rss > 0) afterWarmUp.push_back(rss);
            if (verbose)
                std::printf("soak: %4.0f s  VmRSS %ld kB  switches %d\n", now, rss, switchesSent);
            nextSample += 1.0;
        }
        sleepMs(20);
    }
    for (const Held& h : held) {
        player.release(h.key);
    }

    // Ends the game as a player closing the window would, and expects a clean exit.
    if (!failed) {
        const Clock::time_point closing = Clock::now();
        bool ended = false;
        int code = 0;
        while (!ended && secondsSince(closing) < 60.0) {
            player.close();
            ended = game.waitExit(1000, &code);
        }
        if (!ended) {
            failure = "the game did not end when its window was closed";
            failed = true;
            game.kill();
        } else if (code != 0) {
            failure = "closing the window ended the game with " + describeExit(code);
            failed = true;
        }
    }

    long lowest = 0, highest = 0, early = 0, late = 0;
    if (!afterWarmUp.empty()) {
        lowest = *std::min_element(afterWarmUp.begin(), afterWarmUp.end());
        highest = *std::max_element(afterWarmUp.begin(), afterWarmUp.end());
        const size_t window = std::min<size_t>(10, afterWarmUp.size());
        std::vector<long> first(afterWarmUp.begin(), afterWarmUp.begin() + window);
        std::vector<long> last(afterWarmUp.end() - window, afterWarmUp.end());
        std::sort(first.begin(), first.end());
        std::sort(last.begin(), last.end());
        early = first[window / 2];
        late = last[window / 2];
    }
    std::printf("soak: %.0f s, %d run(s), %ld key presses, %d switches, %ld junk messages\n",
                secondsSince(start), runs, keyPresses, switchesSent, junkSent);
    std::printf(
        "soak: VmRSS at start %ld kB; after the warm-up (%.0f s) median %ld kB; at the "
        "end median %ld kB; range after the warm-up %ld..%ld kB (%zu samples)\n",
        firstRss, warmUp, early, late, lowest, highest, afterWarmUp.size());
    if (!failed && checkRss && (afterWarmUp.size() < 10 || late - early > 1024)) {
        failure = "resident memory grew by more than 1 MB after the warm-up";
        failed = true;
    }

    // Growth per switch: the median of the samples after each number of switches, and through
    // these the Theil-Sen slope (the median of the slopes between every two of them), which a
    // few odd medians do not move. On a loaded machine the heap's high-water mark can still
    // creep up over the first switches and then stay; a leak goes on climbing. So the line is
    // drawn through the second half of the switches.
    const size_t firstLevel = std::max<size_t>(1, static_cast<size_t>(switches) / 2);
    std::vector<std::pair<double, double>> levels;
    for (size_t k = firstLevel; k < perSwitch.size(); ++k) {
        std::vector<long> samples = perSwitch[k];
        if (samples.size() < 2) continue;
        std::sort(samples.begin(), samples.end());
        levels.emplace_back(static_cast<double>(k),
                            static_cast<double>(samples[samples.size() / 2]));
    }
    std::vector<double> slopes;
    for (size_t i = 0; i < levels.size(); ++i) {
        for (size_t j = i + 1; j < levels.size(); ++j) {
            slopes.push_back((levels[j].second - levels[i].second) /
                             (levels[j].first - levels[i].first));
        }
    }
    double perSwitchKb = 0.0;
    if (!slopes.empty()) {
        std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
        perSwitchKb = slopes[slopes.size() / 2];
    }
    const bool growing = perSwitchKb > maxGrowthPerSwitchKb;
    if (verbose || growing) {
        for (size_t k = 1; k < perSwitch.size(); ++k) {
            std::vector<long> samples = perSwitch[k];
            if (samples.empty()) continue;
            std::sort(samples.begin(), samples.end());
            std::printf("soak: after %2zu switches median VmRSS %ld kB\n", k,
                        samples[samples.size() / 2]);
        }
    }
    std::printf(
        "soak: resident memory against switches: %+.0f kB per switch over switches %zu "
        "to %zu\n",
        perSwitchKb, firstLevel, perSwitch.size() - 1);
    if (!failed && checkRss && switches >= 5 && !restarted) {
        // A loaded machine may run the loop too slowly to sample after every switch; half of
        // the levels still draw a line.
        const size_t wanted = (static_cast<size_t>(switches) + 1 - firstLevel + 1) / 2;
        if (levels.size() < std::max<size_t>(wanted, 3) || switchesSent < switches) {
            failure = "too few memory samples between the switches";
            failed = true;
        } else if (growing) {
            failure = "resident memory grows with the screen-mode switches";
            failed = true;
        }
    }

    // Anything the game or Mesa wrote is a finding: the game itself writes nothing.
    std::string lastRun;
    readFile(log, &lastRun);
    output += lastRun;
    if (!output.empty()) {
        std::printf("soak: the game wrote:\n%s\n", output.c_str());
        if (!failed) {
            failure = "the game wrote to stdout or stderr";
            failed = true;
        }
    }
    if (!failed) {
        std::remove(log.c_str());
        std::remove((folder + "/Highscore.hsc").c_str());
        rmdir(folder.c_str());
    }
    if (failed) {
        std::printf("soak: FAILED: %s (files in %s)\n", failure.c_str(), folder.c_str());
        return 1;
    }
    std::printf("soak: passed\n");
    return 0;
}
