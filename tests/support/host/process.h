// SPDX-License-Identifier: MIT
// process.h: a program the tests start: the game, a window manager, a Wine helper; started in a
// working folder, its output kept in a log, its exit code read, its processor time measured.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `executable` with no arguments in `workDir`, standard output and error going to
    // `logPath`; the environment (DISPLAY) is this process's. False when it cannot start.
    bool start(const std::string& executable, const std::string& workDir,
               const std::string& logPath);
    // The same for a command line: the program (looked up in PATH) and its arguments.
    bool start(const std::vector<std::string>& command, const std::string& workDir,
               const std::string& logPath);
    // True while the process has not ended.
    bool running();
    // Waits up to timeoutMs for the end; true with the exit code (or 128 + signal) when it ended.
    bool waitExit(int timeoutMs, int* exitCode);
    // Ends the process if it still runs (SIGKILL) and reaps it.
    void kill();
    pid_t pid() const { return pid_; }
    // User plus system processor time used so far, in clock ticks; -1 when unknown.
    long cpuTicks() const;
    // Its resident memory (VmRSS) in kB; -1 when unknown.
    long residentKb() const;

private:
    bool reap(int options);

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};
