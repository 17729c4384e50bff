// SPDX-License-Identifier: MIT
// main.cpp: the process entry on Linux; hands the command line to WinMain as Windows would,
// and ends the process promptly once the game is over.
#include "shell/standin/standin_internal.h"
#include "shell/standin/tuning.h"
#include "shell/winapi.h"

#include <SDL.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define STANDIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_SANITIZED 1
#endif
#endif

namespace {

int moduleInstance;  // its address stands for the module instance handle

// The shutdown's time limit: the game's window is gone and its score saved by then, so what
// is left - closing the X connection, Mesa's worker and shader-cache threads, the libraries'
// exit handlers - must not keep a finished game alive.
const int shutdownLimitMs = 500;
volatile sig_atomic_t gameResult = 0;

void endStalledShutdown(int)
{
    static const char note[] = "sphere-snake: the libraries' shutdown stalled; ended without it\n";
    if (write(STDERR_FILENO, note, sizeof note - 1) < 0) {
        // Nothing more can be said.
    }
    _exit(gameResult);
}

// Ends the process with the game's result should the rest of the shutdown outlast the limit.
// Not in the sanitized build, whose leak check at exit takes its own time.
void limitShutdown(int result)
{
#ifndef STANDIN_SANITIZED
    gameResult = result;
    struct sigaction action = {};
    action.sa_handler = endStalledShutdown;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    struct itimerval timer = {};
    timer.it_value.tv_sec = shutdownLimitMs / 1000;
    timer.it_value.tv_usec = (shutdownLimitMs % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
#else
    (void)result;
#endif
}

// One argument as a Windows command line writes it: in quotes when it holds a blank or a quote
// (or is empty), a quote escaped with a backslash, the backslashes before it doubled.
std::string quoteArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            quoted.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    // The watcher is forked while the process is still one thread, before SDL and Mesa.
    standinStartDisplayWatcher();
    standinTuneProcess();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += quoteArgument(argv[i]);
    }
    int result = WinMain(reinterpret_cast<HINSTANCE>(&moduleInstance), nullptr, &commandLine[0],
                         SW_SHOWNORMAL);
    std::fflush(nullptr);
    limitShutdown(result);
    SDL_Quit();
    return result;
}
