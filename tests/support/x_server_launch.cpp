// SPDX-License-Identifier: MIT
// x_server_launch.cpp: forking a private X server and reading its display number.
#include "x_server_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Runs the program with -displayfd and the number of a pipe's write end, then reads the display
// number the server writes there, up to a newline, into *number. *pid is set as soon as fork
// succeeds, so the server may still be running after a TimedOut result.
XServerLaunch launchXServer(const std::string& program, const std::vector<std::string>& args,
                            int timeoutMs, pid_t* pid, std::string* number, std::string* error)
{
    *pid = -1;
    number->clear();
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return XServerLaunch::Failed;
    }
    // Formatted before the fork because the child keeps fds[1] open across exec and the server is
    // told the descriptor by number.
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", fds[1]);

    // The whole command line is built before the fork: the child only execs.
    std::vector<char*> argv;
    std::string displayFd = "-displayfd";
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(const_cast<char*>(displayFd.c_str()));
    argv.push_back(fdText);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    *pid = fork();
    if (*pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return XServerLaunch::Failed;
    }
    // In the child, the standard streams go to /dev/null. If exec fails, _exit(127) leaves without
    // running the parent's copied atexit handlers or flushing its stdio buffers.
    if (*pid == 0) {
        close(fds[0]);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its write end; otherwise read would never see end of file when the server
    // exits without writing.
    close(fds[1]);

    XServerLaunch result = XServerLaunch::Ready;
    pollfd waitFor{fds[0], POLLIN, 0};
    while (true) {
        // The timeout applies to each wait for one more byte, not to the whole exchange.
        int ready = poll(&waitFor, 1, timeoutMs);
        if (ready <= 0) {
            result = XServerLaunch::TimedOut;
            break;
        }
        char c;
        ssize_t got = read(fds[0], &c, 1);
        // End of file or a read error; digits already read still count as the number.
        if (got <= 0) {
            if (number->empty()) result = XServerLaunch::EndedEarly;
            break;
        }
        if (c == '\n') break;
        *number += c;
    }
    close(fds[0]);
    // A newline before any digit also counts as EndedEarly.
    if (number->empty() && result == XServerLaunch::Ready) result = XServerLaunch::EndedEarly;
    return result;
}

void stopXServer(pid_t* pid)
{
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        int status;
        // Retries waitpid when a signal interrupts it, so the server is reaped.
        while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {}
    }
    *pid = -1;
}
