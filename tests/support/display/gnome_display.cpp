// SPDX-License-Identifier: MIT
// gnome_display.cpp: starting and ending mutter headless with its XWayland as a private display.
#include "gnome_display.h"

#include <X11/Xlib.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// True when `program` is an executable file on PATH.
bool onPath(const std::string& program)
{
    // An unset PATH falls back to /usr/bin and /bin. Each colon-separated folder is tried in turn,
    // and the first one holding an executable file of that name answers true. An empty segment
    // gives "/program", so the root folder gets checked.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The last lines of a log, for the reason of a failed start.
std::string logTail(const std::string& path)
{
    std::ifstream in(path);
    // tail is a ring of ten slots: the nth line read (counting from 0) lands in slot n % 10,
    // overwriting the line ten before it.
    std::string line, tail[10];
    int count = 0;
    while (std::getline(in, line)) tail[count++ % 10] = line;
    std::string text;
    // The walk starts at count - 10 so the lines come out oldest first. With 23 lines, i runs
    // 13..22 and reads slots 3..9, then 0..2. Each line is indented on a line of its own, so it
    // reads under the error message.
    for (int i = count > 10 ? count - 10 : 0; i < count; ++i) text += "\n  " + tail[i % 10];
    // A missing or empty log gives no lines, so the message names the log's path instead.
    return text.empty() ? " (" + path + " is empty)" : text;
}

// This is the nftw callback. It returns 0 even when remove fails, so the walk goes on past entries
// it cannot remove. With FTW_DEPTH a folder's contents come before the folder, so each folder is
// already empty when it is reached.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

// The time is measured on the monotonic clock, so a change of the wall clock neither shortens nor
// stretches the waits.
int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

}  // namespace

bool GnomeDisplay::start(int width, int height)
{
    // A display left from an earlier start is ended first: its process group is killed, XAUTHORITY
    // is put back and its folder is removed.
    stop();
    error_.clear();
    // unavailable_ stays true only for failures meaning the compositor cannot run here: a missing
    // program, mutter ending early, or no XWayland within 30 s. mkdtemp, fork and probe failures
    // clear it, so the test fails rather than skips.
    unavailable_ = true;
    for (const char* program : {"dbus-run-session", "mutter", "Xwayland"}) {
        if (!onPath(program)) {
            error_ = std::string("no ") + program +
                     " here: GNOME's compositor is not installed (tools/deps.sh e2e installs "
                     "mutter, xwayland and dbus)";
            return false;
        }
    }
    // mkdtemp replaces the XXXXXX in place, so the name must be a writable array.
    char folder[] = "/tmp/gnome-display-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        unavailable_ = false;
        return false;
    }
    folder_ = folder;
    const std::string log = folder_ + "/mutter.log";
    const std::string ready = folder_ + "/ready";
    // For example, 1024 and 768 give "1024x768".
    const std::string monitor = std::to_string(width) + "x" + std::to_string(height);

    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        unavailable_ = false;
        return false;
    }
    if (pid_ == 0) {
        // A process group of its own, to end the compositor, its XWayland and its D-Bus at once;
        // a runtime folder, settings and caches of its own, nothing written to the user's.
        setpgid(0, 0);
        for (const char* name : {"config", "data", "cache", "state"}) {
            mkdir((folder_ + "/" + name).c_str(), 0700);
        }
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                 "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE"}) {
            unsetenv(name);
        }
        // If the log cannot be opened, the child keeps the parent's output, and logTail later
        // reports the log as empty.
        FILE* out = std::fopen(log.c_str(), "w");
        if (out != nullptr) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        // The command mutter runs once it is up tells its XWayland's display and authority
        // file, and keeps the compositor running until it is ended.
        const char* tell =
            "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$0.part\" && mv \"$0.part\" "
            "\"$0\" "
            "&& exec sleep 2147483647";
        // sh takes the ready path as $0. The script writes ready.part and then renames it, so the
        // parent only ever sees a complete file. The Wayland socket gets a fixed name, but it
        // lives in the private runtime folder.
        execlp("dbus-run-session", "dbus-run-session", "--", "mutter", "--headless", "--wayland",
               "--virtual-monitor", monitor.c_str(), "--wayland-display", "snake-wayland", "--",
               "sh", "-c", tell, ready.c_str(), static_cast<char*>(nullptr));
        // This is reached only when execlp fails. _exit skips the atexit handlers and stdio
        // buffers inherited from the parent.
        _exit(127);
    }

    // Both waits count from this instant: up to 30 s for the ready file, and the XWayland probe
    // until 40 s in all.
    auto started = std::chrono::steady_clock::now();
    std::string displayName, authority;
    while (elapsedMs(started) < 30000) {
        int status;
        // With WNOHANG, waitpid returns pid_ only once the child has ended. pid_ is cleared first
        // so that stop neither signals nor waits on a child already reaped.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "mutter ended before its XWayland was ready:" + logTail(log);
            stop();
            return false;
        }
        std::ifstream in(ready);
        // An empty second line still counts as read; it means mutter's command saw no XAUTHORITY,
        // and then the current XAUTHORITY is left alone.
        if (in && std::getline(in, displayName) && std::getline(in, authority)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // displayName is empty both when the loop ran out of time and when the ready file named no
    // display.
    if (displayName.empty()) {
        error_ = "mutter did not start its XWayland within 30 s:" + logTail(log);
        stop();
        return false;
    }
    // The caller's XAUTHORITY is saved so that stop can restore it, or unset it if there was none.
    const char* old = std::getenv("XAUTHORITY");
    hadAuthority_ = old != nullptr;
    oldAuthority_ = old ? old : "";
    setenv("DISPLAY", displayName.c_str(), 1);
    if (!authority.empty()) setenv("XAUTHORITY", authority.c_str(), 1);
    display_ = displayName;
    // XWayland takes clients once it has set up its screen.
    Display* probe = nullptr;
    while (probe == nullptr && elapsedMs(started) < 40000) {
        probe = XOpenDisplay(display_.c_str());
        if (probe == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (probe == nullptr) {
        error_ = "mutter's XWayland " + display_ + " takes no clients (authority " + authority +
                 "):" + logTail(log);
        unavailable_ = false;
        stop();
        return false;
    }
    XCloseDisplay(probe);
    unavailable_ = false;
    return true;
}

void GnomeDisplay::stop()
{
    if (pid_ > 0) {
        // The whole group: D-Bus, mutter, its XWayland and the command.
        kill(-pid_, SIGTERM);
        auto asked = std::chrono::steady_clock::now();
        int status;
        // SIGTERM gives the group up to 5 s to let the leader exit. SIGKILL then goes to the whole
        // group anyway, reaching members that outlived the leader. The blocking waitpid reaps the
        // leader and retries when a signal interrupts it.
        while (waitpid(pid_, &status, WNOHANG) == 0 && elapsedMs(asked) < 5000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
    }
    // Only a start that got as far as setting the environment changed XAUTHORITY, so a non-empty
    // display_ marks that a restore is due.
    if (!display_.empty()) {
        if (hadAuthority_) {
            setenv("XAUTHORITY", oldAuthority_.c_str(), 1);
        } else {
            unsetenv("XAUTHORITY");
        }
        display_.clear();
    }
    if (!folder_.empty()) {
        // FTW_PHYS keeps the walk from following symlinks, so links are removed and their targets
        // are left alone. 16 is the most folders nftw holds open at once.
        nftw(folder_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        folder_.clear();
    }
}
