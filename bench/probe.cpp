// SPDX-License-Identifier: MIT
// probe.cpp: times the real program's start-up and follows its memory and processor use from
// outside, on a private Xvfb, the way a player would meet it.
//
//   probe startup GAME [--runs N]
//       Starts GAME N times (default 5) on a 1024x768 display. Each run: the process start
//       (fork) to the start-up question box being on screen; No given on the box through
//       XTest (answer No: windowed); from that key to the first frame on screen, seen by
//       reading one row of the game window's pixels every half millisecond until it holds the
//       white border lines over black. Medians of the runs.
//   probe memory GAME [--play-seconds S] [--switches N]
//       Starts GAME on an 800x600 display (so that its full-screen switch succeeds), answers
//       No, and reads its resident set size (VmRSS) after start-up, after S seconds of
//       scripted play (default 300), and around N screen-mode switches (default 50): the
//       switch message 0x0401 (WM_USER + 1) sent to the game window as the stand-in's X11
//       client message (shell/standin/remote_message.h). Also the processor use over 5 s
//       while the window is minimised (iconified and unmapped as a window manager would) and
//       over 5 s while it runs visible.
//
// Every figure is also printed as a "#result name value" line for tools/bench.sh. The game
// runs in a temporary working directory, so its high-score file and its output land there.
// The game is played through the outside player (tests/support/player): it starts the game,
// answers it, finds its windows, tells a drawn frame, minimises, restores and switches it.
#include "bench_util.h"
#include "driver_setup.h"
#include "files.h"
#include "outside_player.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char questionTitle[] = "Start FullScreen?";

// The private display and the driver the player plays through.
DriverSetUp* setUp = nullptr;

// ---------------------------------------------------------------- the game process

ChildProcess* gameProcess = nullptr;
std::unique_ptr<OutsidePlayer> player;
std::string workFolder;

// Starts the game in a fresh temporary folder; the time just before the start is the process
// start, or a negative value when it cannot start.
double startGame(GameTarget& target)
{
    workFolder = makeTemporaryFolder();
    if (workFolder.empty()) return -1.0;
    player = std::make_unique<OutsidePlayer>(target, setUp->x, workFolder, workFolder);
    // Answered at once, as a quick player does: the time to the first frame counts from the
    // press that closed the box.
    player->setAnswerHold(0);
    gameProcess = &player->process();
    const double start = seconds();
    return player->start() ? start : -1.0;
}

// Ends the game and removes its folder.
void stopGame()
{
    player.reset();
    gameProcess = nullptr;
    removeFolder(workFolder);
    workFolder.clear();
}

// ---------------------------------------------------------------- start-up

int probeStartup(const char* game, int runs)
{
    DriverSetUp display;
    if (!display.start("probe", game, 1024, 768)) return display.failure;
    setUp = &display;
    LinuxTarget target(display.program);
    std::vector<double> toQuestion, toFrame, closing;
    for (int run = 0; run < runs; ++run) {
        const double start = startGame(target);
        if (start < 0 || player->waitForWindow(questionTitle, 20000, 1) == 0) {
            std::fprintf(stderr, "probe: the start-up question did not appear\n");
            stopGame();
            return 1;
        }
        const double asked = seconds();
        // A key pressed before the box listens is lost; the player presses again while the box
        // stays, and the time counts from the press that closed it.
        double answered = -1.0;
        if (!player->answerStartQuestion(false, 20000, &answered)) {
            std::fprintf(stderr, "probe: the start-up question did not take No\n");
            stopGame();
            return 1;
        }
        const double gone = seconds();
        if (player->waitForGameWindow(20000, 0, 0) == 0 || !player->waitForDrawnFrame(20000, 0)) {
            std::fprintf(stderr, "probe: no frame appeared\n");
            stopGame();
            return 1;
        }
        const double framed = seconds();
        toQuestion.push_back((asked - start) * 1000.0);
        toFrame.push_back((framed - answered) * 1000.0);
        closing.push_back((gone - answered) * 1000.0);
        std::printf("run %d: question after %.0f ms; first frame %.1f ms after the answer\n",
                    run + 1, toQuestion.back(), toFrame.back());
        stopGame();
    }
    std::printf(
        "median of %d runs: process start to question %.0f ms; answer to first frame "
        "%.1f ms (the box closed %.1f ms after the key)\n",
        runs, median(toQuestion), median(toFrame), median(closing));
    std::printf("#result startup_question_ms %.0f\n", median(toQuestion));
    std::printf("#result startup_frame_ms %.1f %.1f %.1f\n", median(toFrame),
                *std::min_element(toFrame.begin(), toFrame.end()),
                *std::max_element(toFrame.begin(), toFrame.end()));
    std::printf("#result startup_runs %d\n", runs);
    setUp = nullptr;
    return 0;
}

// ---------------------------------------------------------------- memory and processor

// The scripted player's keys: start, steer, pause and resume, continue, new game.
const XKey playKeys[] = {XK_space, XK_Right, XK_Up,     XK_space, XK_Left,  XK_Down,
                         XK_1,     XK_space, XK_Escape, XK_space, XK_Right, XK_Down};

// Processor use of the game in percent of one core over `span` seconds.
double processorPercent(double span)
{
    const double c0 = processorSeconds(gameProcess->pid()), w0 = seconds();
    sleepMs(static_cast<int>(span * 1000));  // the span measured
    const double c1 = processorSeconds(gameProcess->pid()), w1 = seconds();
    return (c1 - c0) / (w1 - w0) * 100.0;
}

int probeMemory(const char* game, double playSeconds, int switches)
{
    DriverSetUp display;
    if (!display.start("probe", game, 800, 600)) return display.failure;
    setUp = &display;
    LinuxTarget target(display.program);
    if (startGame(target) < 0 || !player->answerStartQuestion(false) ||
        player->waitForGameWindow(20000, 0, 1) == 0 || !player->waitForDrawnFrame(20000, 1)) {
        std::fprintf(stderr, "probe: the game did not start\n");
        stopGame();
        return 1;
    }
    sleepMs(1000);  // the point measured: a second into the game
    const long afterStart = player->residentKb();
    std::printf("RSS after start-up (1 s after the first frame): %ld KB\n", afterStart);

    // Visible and running: the loop draws as fast as the swap lets it.
    const double visiblePercent = processorPercent(5.0);
    std::printf("processor while visible on the skill menu: %.1f %% of one core over 5 s\n",
                visiblePercent);

    // Play: a key every 150 ms, cycling through the list.
    player->focus();
    const double playEnd = seconds() + playSeconds;
    size_t next = 0;
    while (seconds() < playEnd && gameProcess->running()) {
        player->tap(playKeys[next++ % (sizeof playKeys / sizeof playKeys[0])], 0);
        sleepMs(150);  // the scripted player's pace
    }
    if (!gameProcess->running()) {
        std::fprintf(stderr, "probe: the game ended during play\n");
        stopGame();
        return 1;
    }
    const long afterPlay = player->residentKb();
    std::printf("RSS after %.0f s of play (%zu keys): %ld KB\n", playSeconds, next, afterPlay);

    // Minimised (the player does what a window manager does on iconify): once the minimise has
    // reached the game and its loop has gone quiet, 5 s of processor time.
    player->minimise();
    if (!player->waitUntilIdle(10000)) {
        std::fprintf(stderr, "probe: %s\n", player->error().c_str());
        stopGame();
        return 1;
    }
    const double minimisedPercent = processorPercent(5.0);
    std::printf("processor while minimised: %.2f %% of one core over 5 s\n", minimisedPercent);
    player->restore();
    player->waitForDrawnFrame(10000, 1);

    // Screen-mode switches: each one a new window in the other mode, waited for until it
    // shows its first frame.
    std::vector<long> rss;
    rss.push_back(player->residentKb());
    std::vector<double> switchMs;
    for (int i = 0; i < switches; ++i) {
        const XWindow old = player->gameWindow();
        const double sent = seconds();
        player->switchScreenMode();
        if (player->waitForGameWindow(20000, old, 1) == 0 || !player->waitForDrawnFrame(20000, 1)) {
            std::fprintf(stderr, "probe: switch %d brought no new window\n", i + 1);
            stopGame();
            return 1;
        }
        switchMs.push_back((seconds() - sent) * 1000.0);
        sleepMs(200);  // the point measured: a fifth of a second after the new first frame
        rss.push_back(player->residentKb());
    }
    std::printf("RSS around the switches (KB):");
    for (int i = 0; i <= switches; ++i) {
        if (i <= 2 || i % 10 == 0 || getenv("PROBE_ALL")) std::printf(" %d: %ld", i, rss[i]);
    }
    const long lowest = *std::min_element(rss.begin() + 1, rss.end());
    const long highest = *std::max_element(rss.begin() + 1, rss.end());
    std::printf(
        "\nafter %d switches: %+ld KB against before the first; spread over switches "
        "1..%d: %ld KB; a switch takes %.0f ms (median)\n",
        switches, rss.back() - rss.front(), switches, highest - lowest, median(switchMs));

    std::printf("#result rss_start_kb %ld\n", afterStart);
    std::printf("#result rss_play_kb %ld %.0f\n", afterPlay, playSeconds);
    std::printf("#result rss_switch_kb %ld %ld %ld %ld %d\n", rss.front(), rss[1], rss.back(),
                highest - lowest, switches);
    std::printf("#result switch_ms %.0f\n", median(switchMs));
    std::printf("#result cpu_visible_percent %.1f\n", visiblePercent);
    std::printf("#result cpu_minimised_percent %.2f\n", minimisedPercent);
    stopGame();
    setUp = nullptr;
    return 0;
}

int usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s startup GAME [--runs N]\n"
                 "       %s memory GAME [--play-seconds S] [--switches N]\n",
                 self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage(argv[0]);
    const std::string mode = argv[1];
    const char* game = argv[2];  // made absolute by the set-up: the game runs in its own folder
    int runs = 5, switches = 50;
    double playSeconds = 300.0;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--play-seconds") && i + 1 < argc)
            playSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--switches") && i + 1 < argc)
            switches = std::atoi(argv[++i]);
        else
            return usage(argv[0]);
    }
    std::signal(SIGPIPE, SIG_IGN);
    int result;
    if (mode == "startup" && runs > 0)
        result = probeStartup(game, runs);
    else if (mode == "memory" && switches > 0 && playSeconds >= 0)
        result = probeMemory(game, playSeconds, switches);
    else
        return usage(argv[0]);
    stopGame();
    return result;
}
