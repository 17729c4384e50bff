// SPDX-License-Identifier: MIT
// game_process.cpp: fork/exec of the game, its exit code and its processor time.
#include "game_process.h"

#include "x_driver.h"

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

bool GameProcess::start(const std::string& executable, const std::string& workDir,
                        const std::string& logPath)
{
    // The single program becomes a one-element command line, so execvp looks it up in PATH as the
    // other overload does.
    return start(std::vector<std::string>{executable}, workDir, logPath);
}

bool GameProcess::start(const std::vector<std::string>& command, const std::string& workDir,
                        const std::string& logPath)
{
    // Ends and reaps any process this object still holds before its fields are reused, so a second
    // start leaves no child unreaped.
    kill();
    if (command.empty()) return false;
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        // The pointers point into `command`, which lives until execvp runs in the child; execvp
        // takes char* but leaves the strings unchanged.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    // O_TRUNC gives each run a fresh log; O_CLOEXEC keeps this descriptor from reaching the
    // program, which gets only the copies on 1 and 2.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return false;
    pid_ = fork();
    if (pid_ < 0) {
        ::close(log);
        return false;
    }
    if (pid_ == 0) {
        // In the child, standard input reads from /dev/null, so any read by the program ends at
        // once instead of waiting on the tests' terminal.
        int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        dup2(log, 1);
        dup2(log, 2);
        // Exit codes 126 (working folder not entered) and 127 (program not run) follow the shell's
        // convention and reach the caller through waitExit.
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    ::close(log);
    ended_ = false;
    status_ = 0;
    return true;
}

bool GameProcess::reap(int options)
{
    if (pid_ <= 0) return true;
    // Once reaped, the pid may belong to another process, so waitpid is not called again and
    // status_ keeps the first result.
    if (ended_) return true;
    int status;
    pid_t got;
    do {
        got = waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    // ECHILD means there is no such child left to wait for; it counts as ended with status 0,
    // which waitExit reports as exit code 0.
    if (got == pid_ || (got < 0 && errno == ECHILD)) {
        ended_ = true;
        status_ = got == pid_ ? status : 0;
        return true;
    }
    return false;
}

bool GameProcess::running()
{
    return pid_ > 0 && !reap(WNOHANG);
}

bool GameProcess::waitExit(int timeoutMs, int* exitCode)
{
    if (pid_ <= 0) return false;
    if (!waitFor([&] { return reap(WNOHANG); }, timeoutMs, 10)) return false;
    // Example: exit(3) gives 3, death by SIGKILL (9) gives 137; a status that is neither gives -1.
    if (WIFEXITED(status_)) {
        *exitCode = WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        *exitCode = 128 + WTERMSIG(status_);
    } else {
        *exitCode = -1;
    }
    return true;
}

void GameProcess::kill()
{
    // The WNOHANG reap comes first so that a process which already ended is not signalled.
    if (pid_ > 0 && !reap(WNOHANG)) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
    // ended_ and status_ are left as they are; the next start resets them.
    pid_ = -1;
}

long GameProcess::cpuTicks() const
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
    // Example: utime 120 and stime 30 give 150 ticks; a line cut short before field 15 gives -1.
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

std::string makeTemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used when set and not empty; mkdtemp replaces the six X's in place and creates the
    // folder with mode 0700.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sphere-snake-e2e-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return "";
    return pattern;
}

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}
}  // namespace

void removeFolder(const std::string& path)
{
    // FTW_DEPTH visits a folder's entries before the folder, so each folder is empty when removed;
    // FTW_PHYS removes symbolic links without following them. The walk stops at the first remove
    // that fails.
    if (!path.empty()) nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool readFile(const std::string& path, std::string* content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    // Only a read error fails; an empty file gives an empty content and true.
    if (in.bad()) return false;
    *content = all.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // The stream's state after writing: false when the file could not be opened or written.
    return static_cast<bool>(out);
}
