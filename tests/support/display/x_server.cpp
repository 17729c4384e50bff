// SPDX-License-Identifier: MIT
// x_server.cpp: forking a private X server (Xvfb, or Xorg with the dummy driver), reading its
// display number, ending it; the output's mode through XRandR.
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The outcome of launchXServer. launch turns TimedOut and EndedEarly into its own messages, while
// Failed keeps the reason launchXServer already wrote into *error.
enum class Launch {
    Ready,       // the server reported its display number
    Failed,      // pipe or fork failed; the reason is in *error
    TimedOut,    // no display number within the time allowed
    EndedEarly,  // the server closed the pipe before it reported a number
};

// Runs `program` (looked up on PATH) as "program -displayfd N args...", its standard streams on
// /dev/null, and waits up to `timeoutMs` for the display number. *pid is the server's process
// (-1 when none was started). On Ready, *number holds the display number without the colon.
Launch launchXServer(const std::string& program, const std::vector<std::string>& args,
                     int timeoutMs, pid_t* pid, std::string* number, std::string* error)
{
    *pid = -1;
    number->clear();
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return Launch::Failed;
    }
    // The write end's descriptor number, as decimal text, becomes the argument after -displayfd.
    // 16 bytes hold any int with its sign.
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", fds[1]);

    // The whole command line is built before the fork: the child only execs.
    std::vector<char*> argv;
    // argv points into program, args and this local string. The forked child has its own copy of
    // that memory, so the pointers stay good until execvp.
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
        return Launch::Failed;
    }
    if (*pid == 0) {
        // The child closes the read end, so the server inherits only the write end it reports on.
        close(fds[0]);
        // When /dev/null cannot be opened, the server keeps the starter's standard streams.
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        // The server takes its signals as a server does, whatever its starter blocks.
        sigset_t none;
        sigemptyset(&none);
        // A blocked signal mask survives fork and exec. Without this, a SIGTERM blocked by the
        // starter would stay pending in the server, and the waitpid in stop() would never return.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(argv[0], argv.data());
        // This line is reached only when execvp fails. _exit skips the atexit handlers and the
        // stdio buffers copied from the parent. The parent then reads end of file with no digits
        // and reports EndedEarly.
        _exit(127);
    }
    // The parent must drop its own write end. Otherwise read would never see end of file when the
    // server dies, and a crashed server would show up only as a timeout.
    close(fds[1]);

    Launch result = Launch::Ready;
    pollfd waitFor{fds[0], POLLIN, 0};
    while (true) {
        // The timeout applies to each byte's wait, not to the whole read. A poll error, EINTR
        // included, also counts as TimedOut. The pid is left set, so launch's stop() still ends
        // the server.
        int ready = poll(&waitFor, 1, timeoutMs);
        if (ready <= 0) {
            result = Launch::TimedOut;
            break;
        }
        char c;
        ssize_t got = read(fds[0], &c, 1);
        // read gives 0 at end of file and -1 on error. If digits have already arrived, the result
        // stays Ready with what was read.
        if (got <= 0) {
            if (number->empty()) result = Launch::EndedEarly;
            break;
        }
        // The server writes its number followed by a newline: "42\n" leaves *number as "42".
        if (c == '\n') break;
        *number += c;
    }
    close(fds[0]);
    // A newline that comes before any digit still counts as EndedEarly.
    if (number->empty() && result == Launch::Ready) result = Launch::EndedEarly;
    return result;
}

// The last lines of Xorg's log, for the reason of a failed start.
std::string logTail(const std::string& path)
{
    std::ifstream in(path);
    // tail is a ring holding the last 8 lines that contain "(EE)". With 11 such lines, the loop
    // runs i from 3 to 10, and i % 8 yields them oldest first.
    std::string line, tail[8];
    int count = 0;
    while (std::getline(in, line)) {
        if (line.find("(EE)") != std::string::npos) tail[count++ % 8] = line;
    }
    std::string text;
    for (int i = count > 8 ? count - 8 : 0; i < count; ++i) text += "\n  " + tail[i % 8];
    return text.empty() ? " (no errors in " + path + ")" : text;
}

}  // namespace

std::string dummyXorgConfig(const std::string& configName)
{
    // The path is only joined here; nothing checks that the file exists. startDummyXorg does that
    // check.
    return std::string(SNAKE_XORG_CONFIG_DIR) + "/" + configName;
}

bool XServer::startXvfb(int width, int height, int depth)
{
    // stop() first ends any server started before, along with its log folder. Clearing error_
    // makes unavailable() reflect only this start.
    stop();
    error_.clear();
    unavailable_ = false;
    char screen[64];
    // The Xvfb screen specification, e.g. "1024x768x24".
    std::snprintf(screen, sizeof screen, "%dx%dx%d", width, height, depth);
    return launch("Xvfb", {"-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, 15000,
                  "Xvfb ended before it was ready (is it installed?)");
}

bool XServer::startDummyXorg(const std::string& configName)
{
    stop();
    error_.clear();
    unavailable_ = false;
    std::string config = dummyXorgConfig(configName);
    // A missing config is a fault of the tests, not of the machine. unavailable_ stays false, so
    // the caller fails rather than skips.
    if (access(config.c_str(), R_OK) != 0) {
        error_ = "no config file " + config;
        return false;
    }
    // mkdtemp fills in the XXXXXX inside this array. logFolder_ records the folder so that stop()
    // removes it.
    char folder[] = "/tmp/dummy-xorg-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    logFolder_ = folder;
    const std::string log = logFolder_ + "/Xorg.log";
    // No console of its own (-novtswitch, -sharevts), no input devices (the config), no TCP;
    // the clients type through XTest.
    bool ready = launch("Xorg",
                        {"-config", config, "-logfile", log, "-nolisten", "tcp", "-noreset",
                         "-novtswitch", "-sharevts"},
                        30000,
                        "Xorg (dummy driver) ended before it was ready (are xserver-xorg-core "
                        "and xserver-xorg-video-dummy installed?)",
                        log);
    if (!ready) {
        // Only a non-root failure is treated as "not possible here". As root, Xorg is expected to
        // start, so a failure is reported as one.
        unavailable_ = geteuid() != 0;
        if (unavailable_) error_ += "\n  (Xorg runs as root here, as on the CI machine)";
    }
    return ready;
}

bool XServer::startGnome(int width, int height)
{
    stop();
    error_.clear();
    gnome_ = std::make_unique<GnomeDisplay>();
    if (!gnome_->start(width, height)) {
        error_ = gnome_->error();
        unavailable_ = gnome_->unavailable();
        gnome_.reset();
        return false;
    }
    unavailable_ = false;
    // pid_ stays -1 here, so stop() ends only the GNOME display.
    display_ = gnome_->display();
    return true;
}

bool XServer::launch(const std::string& program, const std::vector<std::string>& args,
                     int timeoutMs, const std::string& endedEarly, const std::string& log)
{
    std::string number;
    Launch launched = launchXServer(program, args, timeoutMs, &pid_, &number, &error_);
    // The log is read now, before stop() below deletes it and its folder.
    const std::string logLines = log.empty() ? "" : ";" + logTail(log);
    if (launched == Launch::TimedOut) {
        // Integer seconds: 15000 ms gives "15 s".
        error_ = program + " did not report a display within " + std::to_string(timeoutMs / 1000) +
                 " s" + logLines;
    }
    if (launched == Launch::EndedEarly) error_ = endedEarly + logLines;
    if (launched != Launch::Ready) {
        std::string reason = error_;
        stop();
        error_ = reason;
        return false;
    }
    display_ = ":" + number;
    // Overwriting DISPLAY sends later connections made with a null display name in this process to
    // this server, e.g. ":42".
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XServer::stop()
{
    if (gnome_) gnome_->stop();
    gnome_.reset();
    if (pid_ > 0) {
        // After SIGTERM, waitpid blocks until the server has exited and reaps it, retrying when a
        // signal interrupts the wait.
        kill(pid_, SIGTERM);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    pid_ = -1;
    display_.clear();
    if (!logFolder_.empty()) {
        std::string log = logFolder_ + "/Xorg.log";
        // The server may leave a rotated ".old" log next to the log. rmdir succeeds only once the
        // folder is empty.
        unlink(log.c_str());
        unlink((log + ".old").c_str());
        rmdir(logFolder_.c_str());
        logFolder_.clear();
    }
}

bool outputMode(_XDisplay* display, int* width, int* height)
{
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool found = false;
    // Outputs are checked in the screen's order, and the loop stops at the first connected one
    // whose CRTC runs a mode. Each info is freed whether it matched or not.
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        if (output->connection == RR_Connected && output->crtc != 0) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
            if (crtc != nullptr && crtc->mode != 0) {
                *width = static_cast<int>(crtc->width);
                *height = static_cast<int>(crtc->height);
                found = true;
            }
            if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}
bool setOutputMode(_XDisplay* display, int width, int height)
{
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool done = false;
    // The loop walks CRTCs rather than outputs. It takes the first CRTC that runs a mode and
    // drives at least one output, then tries modes of the requested size in list order, ignoring
    // refresh rate. Position, rotation and outputs are kept.
    for (int i = 0; i < resources->ncrtc && !done; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc == nullptr) continue;
        for (int m = 0; m < resources->nmode && crtc->mode != 0 && crtc->noutput > 0 && !done;
             ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height) {
                done = XRRSetCrtcConfig(display, resources, resources->crtcs[i], CurrentTime,
                                        crtc->x, crtc->y, mode.id, crtc->rotation, crtc->outputs,
                                        crtc->noutput) == RRSetConfigSuccess;
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return done;
}

bool setScreenSize(_XDisplay* display, int width, int height)
{
    int screen = DefaultScreen(display);
    // The same pixels per millimetre as now.
    int mmWidth = DisplayWidthMM(display, screen) * width / DisplayWidth(display, screen);
    int mmHeight = DisplayHeightMM(display, screen) * height / DisplayHeight(display, screen);
    XRRSetScreenSize(display, DefaultRootWindow(display), width, height, mmWidth, mmHeight);
    // The root window has the screen's size (DisplayWidth waits for the change's event).
    Window root;
    int x, y;
    unsigned rootWidth = 0, rootHeight = 0, border, depth;
    // XGetGeometry asks the server directly. When the server refuses the size, the root keeps its
    // old one and the result is false.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &rootWidth, &rootHeight,
                 &border, &depth);
    return static_cast<int>(rootWidth) == width && static_cast<int>(rootHeight) == height;
}

std::vector<Monitor> monitors(_XDisplay* display)
{
    std::vector<Monitor> found;
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return found;
    // An output without a CRTC, or whose CRTC runs no mode, is left out. Primary is matched by
    // output id.
    RROutput primary = XRRGetOutputPrimary(display, root);
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        XRRCrtcInfo* crtc =
            output->crtc != 0 ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr;
        if (crtc != nullptr && crtc->mode != 0) {
            Monitor m;
            m.output = output->name;
            m.width = static_cast<int>(crtc->width);
            m.height = static_cast<int>(crtc->height);
            m.x = crtc->x;
            m.y = crtc->y;
            m.primary = resources->outputs[i] == primary;
            found.push_back(m);
        }
        if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

std::string describe(const std::vector<Monitor>& monitors)
{
    std::string text;
    for (const Monitor& m : monitors) {
        if (!text.empty()) text += ", ";
        text += m.output + ' ' + std::to_string(m.width) + 'x' + std::to_string(m.height) + '+' +
                std::to_string(m.x) + '+' + std::to_string(m.y) + (m.primary ? " primary" : "");
    }
    // An empty list reads "no monitor"; otherwise entries are joined with ", ".
    return text.empty() ? "no monitor" : text;
}
