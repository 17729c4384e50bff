// SPDX-License-Identifier: MIT
// process.cpp: fork/exec of a program, its exit code and its processor time.
#include "process.h"

#include "clock.h"
#include "files.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

bool ChildProcess::start(const std::string& executable, const std::string& workDir,
                         const std::string& logPath)
{
    return start(std::vector<std::string>{executable}, workDir, logPath);
}

bool ChildProcess::start(const std::vector<std::string>& command, const std::string& workDir,
                         const std::string& logPath)
{
    // Ends and reaps a process still held, so restarting leaves no unreaped child.
    kill();
    if (command.empty()) return false;
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor out of the program; it writes through the copies on 1 and 2
    // only.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return false;
    pid_ = fork();
    if (pid_ < 0) {
        ::close(log);
        return false;
    }
    if (pid_ == 0) {
        // Standard input from /dev/null: reads end at once instead of waiting on the tests'
        // terminal.
        int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        dup2(log, 1);
        dup2(log, 2);
        // 126 and 127 follow the shell's convention and reach the caller through waitExit.
        if (chdir(workDir.c_str()) != 0) _exit(126);
        // The program takes its signals as it would started from a shell.
        sigset_t none;
        sigemptyset(&none);
        // The signal mask is inherited across fork and exec, so a signal blocked in the test would
        // otherwise stay blocked in the program.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    ::close(log);
    ended_ = false;
    status_ = 0;
    return true;
}

bool ChildProcess::reap(int options)
{
    if (pid_ <= 0) return true;
    // After the first reap the pid may be reused, so waitpid is not called again.
    if (ended_) return true;
    int status;
    pid_t got;
    do {
        got = waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    // ECHILD, no such child left, counts as ended with status 0.
    if (got == pid_ || (got < 0 && errno == ECHILD)) {
        ended_ = true;
        status_ = got == pid_ ? status : 0;
        return true;
    }
    return false;
}

bool ChildProcess::running()
{
    return pid_ > 0 && !reap(WNOHANG);
}

bool ChildProcess::waitExit(int timeoutMs, int* exitCode)
{
    if (pid_ <= 0) return false;
    if (!waitFor([&] { return reap(WNOHANG); }, timeoutMs, 10)) return false;
    // Example: exit(3) gives 3, SIGKILL (9) gives 137, any other status -1.
    if (WIFEXITED(status_)) {
        *exitCode = WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        *exitCode = 128 + WTERMSIG(status_);
    } else {
        *exitCode = -1;
    }
    return true;
}

void ChildProcess::kill()
{
    // Reaping first avoids signalling a process that already ended.
    if (pid_ > 0 && !reap(WNOHANG)) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
    pid_ = -1;
}

long ChildProcess::residentKb() const
{
    std::string status;
    if (pid_ <= 0 || !readFile("/proc/" + std::to_string(pid_) + "/status", &status)) return -1;
    const size_t at = status.find("VmRSS:");
    // atol skips the blanks after the label: "VmRSS:    5120 kB" gives 5120; a status without that
    // line gives -1.
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

long ChildProcess::cpuTicks() const
{
    if (pid_ <= 0) return -1;
    std::string stat;
    if (!readFile("/proc/" + std::to_string(pid_) + "/stat", &stat)) return -1;
    // The command name may hold blanks and parentheses; the fields follow its last ')'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long utime = -1, stime = -1;
    // After ')': state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && (fields >> field); ++number) {
        if (number == 14) utime = std::atol(field.c_str());
        if (number == 15) stime = std::atol(field.c_str());
    }
    // Example: utime 120 plus stime 30 gives 150 ticks; either field missing gives -1.
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}
