// SPDX-License-Identifier: MIT
// exit_stress.cpp: ends the real game many times, the ways a player does - a close request
// on the skill menu, while running, paused or after the snake died, and the two exit keys
// (F1 on the pause screen, '2' on the death screen) - and checks that every process ends
// promptly after its window goes, with exit code 0, and that the key exits saved the score.
//
//   exit_stress PROGRAM CLOSES KEY_EXITS [--stacks DIR] [--limit SECONDS]
//               [--preload LIBRARY --expect-cut]
//
// --preload puts a library into the game's LD_PRELOAD (a stalling shutdown, say);
// --expect-cut then asks that every exit was cut short by the game's shutdown limit.
//
// Judged per exit: a close request must end the process within the limit (1 s) of the
// request; a key exit within the limit of its window's going (when the key took effect is the
// game's business). A slower exit has the stacks of all its threads written to DIR by gdb
// before it is awaited further. An exit whose library shutdown stalled and was cut short by
// the game (it says so on stderr) counts as prompt, and is counted. Exit code 0 when every
// exit was prompt and clean.
#include <X11/keysym.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_setup.h"
#include "files.h"
#include "outside_player.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the game says when it ends without waiting for a stalled shutdown of its libraries.
const char stalledNote[] = "sphere-snake: the libraries' shutdown stalled; ended without it\n";

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How one run ends.
enum class Ending { CloseOnMenu, CloseRunning, ClosePaused, CloseDead, F1, Two };
const char* const endingNames[] = {"close on the skill menu",   "close while running",
                                   "close on the pause screen", "close after a death",
                                   "F1 on the pause screen",    "'2' on the death screen"};

struct Outcome {
    bool ok = false;
    bool cut = false;           // the game cut a stalled library shutdown short
    double requestToExit = -1;  // close requests only
    double goneToExit = -1;
    std::string problem;
};

class Stress {
public:
    // Plays `target` in `folder`; slow exits leave their stacks in `stacks`.
    Stress(GameTarget& target, XDriver& x, const std::string& folder, std::string stacks,
           double limit)
        : player_(target, x, folder, folder),
          folder_(folder),
          stacks_(std::move(stacks)),
          limit_(limit)
    {
    }

    Outcome run(Ending ending, int number)
    {
        Outcome outcome;
        const std::string log = folder_ + "/game.log";
        std::remove(log.c_str());
        std::remove((folder_ + "/Highscore.hsc").c_str());
        exited_ = false;
        window_ = 0;
        if (player_.start("game")) {
            if (player_.answerStartQuestion(false, 60000))
                window_ = player_.waitForGameWindow(60000);
        } else {
            exited_ = true;
        }
        if (window_ == 0) {
            outcome.problem = "the game window did not show";
            finish();
            return outcome;
        }
        player_.watchWindowGoing();
        gone_ = false;
        player_.focus();
        // The skill menu first: a window not drawn yet shows no text, as the running game.
        if (!player_.waitForScreen(GameScreen::SkillMenu, 30000, "")) {
            outcome.problem = "the skill menu did not show: " + player_.error();
            finish();
            return outcome;
        }

        Clock::time_point request;
        const bool close = ending != Ending::F1 && ending != Ending::Two;
        // Each screen is awaited with its key held: a key acts while a frame sees it down.
        auto reach = [&](XKey key, GameScreen screen) {
            return player_.holdKeyUntilScreen(key, screen, 10000, "");
        };
        auto running = [&] { return reach(XK_space, GameScreen::Running); };
        bool reached = true;
        XKey exitKey = 0;  // held until the window goes
        switch (ending) {
        case Ending::CloseOnMenu: break;
        case Ending::CloseRunning: reached = running(); break;
        case Ending::ClosePaused: reached = running() && reach(XK_Escape, GameScreen::Pause); break;
        case Ending::CloseDead:
            // Started, the snake runs up into the border by itself.
            reached = running() && player_.waitForScreen(GameScreen::Death, 10000, "");
            break;
        case Ending::F1:
            reached = running() && reach(XK_Escape, GameScreen::Pause);
            exitKey = XK_F1;
            break;
        case Ending::Two:
            reached = running() && player_.waitForScreen(GameScreen::Death, 10000, "");
            exitKey = XK_2;
            break;
        }
        if (!reached) {
            outcome.problem = "the screen before the end did not show: " + player_.error();
            finish();
            return outcome;
        }
        if (exitKey != 0) player_.press(exitKey);
        if (close) {
            if (gone_ || exited_) {
                outcome.problem = "the game ended before the close request";
                finish();
                return outcome;
            }
            request = Clock::now();
            sendClose();
        }
        // The window goes, then the process must end.
        const Clock::time_point waitStart = Clock::now();
        while (!gone_ && !exited_ && since(waitStart) < 30.0) watch(0.05);
        if (exitKey != 0) player_.release(exitKey);
        if (!gone_ && !exited_) {
            outcome.problem = "the window did not go";
            finish();
            return outcome;
        }
        if (!exited_) {
            while (!exited_ && since(goneAt_) < limit_ && (!close || since(request) < limit_)) {
                watch(0.005);
            }
        }
        if (!exited_) {
            saveStacks(number, ending);
            const Clock::time_point late = Clock::now();
            while (!exited_ && since(late) < 20.0) watch(0.05);
        }
        if (!exited_) {
            outcome.problem = "the process still ran 20 s after its window went (stacks saved)";
            finish();
            return outcome;
        }
        outcome.goneToExit =
            std::chrono::duration<double>(exitAt_ - (gone_ ? goneAt_ : exitAt_)).count();
        if (close) outcome.requestToExit = std::chrono::duration<double>(exitAt_ - request).count();
        if (code_ != 0) {
            outcome.problem = "exit code " + std::to_string(code_);
        } else if (outcome.goneToExit > limit_ || outcome.requestToExit > limit_) {
            outcome.problem = "slow exit (stacks saved)";
        } else if (!close && readFile(folder_ + "/Highscore.hsc").empty()) {
            outcome.problem = "the exit key saved no score";
        } else if (!readFile(log).empty() && readFile(log) != stalledNote) {
            outcome.problem = "the game wrote: " + readFile(log);
        } else {
            outcome.ok = true;
            outcome.cut = !readFile(log).empty();
        }
        return outcome;
    }

private:
    // True once the process has ended (its time noted).
    bool poll()
    {
        if (!exited_ && game_.waitExit(0, &code_)) {
            exited_ = true;
            exitAt_ = Clock::now();
        }
        return exited_;
    }

    // Follows the window's going and the process's state for a while.
    void watch(double seconds)
    {
        const Clock::time_point start = Clock::now();
        do {
            if (!gone_ && player_.windowGone(0)) {
                gone_ = true;
                goneAt_ = Clock::now();
            }
            if (poll()) return;
            // Up to 2 ms for the window's news.
            if (!gone_ && player_.windowGone(2)) {
                gone_ = true;
                goneAt_ = Clock::now();
            }
        } while (since(start) < seconds);
    }

    void sendClose() { player_.close(); }

    void saveStacks(int number, Ending ending)
    {
        if (stacks_.empty()) return;
        const std::string file = stacks_ + "/exit-" + std::to_string(number) + ".txt";
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (out != nullptr) {
            std::fprintf(out, "%s, %.3f s after the window went\n",
                         endingNames[static_cast<int>(ending)], gone_ ? since(goneAt_) : -1.0);
            std::fclose(out);
        }
        const std::string command = "gdb -p " + std::to_string(game_.pid()) +
                                    " -batch -ex 'thread apply all bt' >>'" + file + "' 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "exit stress: gdb failed for exit %d\n", number);
        }
        std::printf("exit stress: exit %d slow; stacks in %s\n", number, file.c_str());
    }

    void finish()
    {
        if (!exited_) {
            game_.kill();
            exited_ = true;
        }
    }

    static std::string readFile(const std::string& path)
    {
        std::string text;
        ::readFile(path, &text);
        return text;
    }

    OutsidePlayer player_;
    ChildProcess& game_ = player_.process();
    std::string folder_;
    std::string stacks_;
    double limit_;
    XWindow window_ = 0;
    bool gone_ = false;
    bool exited_ = false;
    int code_ = 0;
    Clock::time_point goneAt_;
    Clock::time_point exitAt_;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM CLOSES KEY_EXITS [--stacks DIR] [--limit SECONDS]\n",
                     argv[0]);
        return 2;
    }
    const int closes = std::atoi(argv[2]);
    const int keyExits = std::atoi(argv[3]);
    std::string stacks;
    std::vector<std::string> environment;
    double limit = 1.0;
    bool expectCut = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expect-cut") == 0)
            expectCut = true;
        else if (i + 1 >= argc)
            break;
        else if (std::strcmp(argv[i], "--stacks") == 0)
            stacks = argv[++i];
        else if (std::strcmp(argv[i], "--limit") == 0)
            limit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--preload") == 0) {
            char library[PATH_MAX];
            if (realpath(argv[++i], library) == nullptr) {
                std::perror(argv[i]);
                return 2;
            }
            environment.push_back(std::string("LD_PRELOAD=") + library);
        }
    }

    DriverSetUp setUp;
    if (!setUp.start("exit stress", argv[1], 800, 600)) return setUp.failure;
    const char* pattern = setUp.folder.c_str();
    if (stacks.empty()) stacks = pattern;

    // The library of --preload in the game's LD_PRELOAD only: gdb must not have it.
    LinuxTarget target(setUp.program, environment);
    Stress stress(target, setUp.x, pattern, stacks, limit);
    std::vector<double> requestTimes, goneTimes;
    int failures = 0;
    int cut = 0;
    const int total = closes + keyExits;
    for (int i = 0; i < total; ++i) {
        const Ending ending = i < closes ? static_cast<Ending>(i % 4)
                                         : ((i - closes) % 2 == 0 ? Ending::F1 : Ending::Two);
        const Outcome outcome = stress.run(ending, i + 1);
        if (outcome.requestToExit >= 0) requestTimes.push_back(outcome.requestToExit);
        if (outcome.goneToExit >= 0) goneTimes.push_back(outcome.goneToExit);
        cut += outcome.cut ? 1 : 0;
        if ((i + 1) % 50 == 0) std::printf("exit stress: %d exits done\n", i + 1);
        if (!outcome.ok) {
            ++failures;
            std::printf("exit stress: exit %d (%s) FAILED: %s\n", i + 1,
                        endingNames[static_cast<int>(ending)], outcome.problem.c_str());
        }
        std::fflush(stdout);
    }
    std::printf(
        "exit stress: %d close requests, %d key exits, %d failed; %d stalled library "
        "shutdowns cut short\n",
        closes, keyExits, failures, cut);
    std::printf(
        "exit stress: close request to process end: median %.3f s, 99th %.3f s, max %.3f s\n",
        percentile(requestTimes, 0.5), percentile(requestTimes, 0.99),
        percentile(requestTimes, 1.0));
    std::printf("exit stress: window gone to process end: median %.3f s, 99th %.3f s, max %.3f s\n",
                percentile(goneTimes, 0.5), percentile(goneTimes, 0.99),
                percentile(goneTimes, 1.0));
    if (failures == 0) {
        std::remove((std::string(pattern) + "/game.log").c_str());
        std::remove((std::string(pattern) + "/Highscore.hsc").c_str());
        rmdir(pattern);
    }
    if (expectCut && cut != total) {
        std::printf("exit stress: FAILED: %d of %d stalled shutdowns were cut short\n", cut, total);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
