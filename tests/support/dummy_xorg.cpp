// SPDX-License-Identifier: MIT
// dummy_xorg.cpp: starting and ending a private Xorg with the dummy video driver, and reading
// the output's mode.
#include "dummy_xorg.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "x_server_launch.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The last lines of Xorg's log, for the reason of a failed start.
std::string logTail(const std::string& path)
{
    std::ifstream in(path);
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
    return std::string(SNAKE_XORG_CONFIG_DIR) + "/" + configName;
}

bool DummyXorgServer::start(const std::string& configName)
{
    stop();
    error_.clear();
    // Set before anything can fail, so a later failure by a non-root user reads as unavailable.
    unavailable_ = geteuid() != 0;
    std::string config = dummyXorgConfig(configName);
    if (access(config.c_str(), R_OK) != 0) {
        error_ = "no config file " + config;
        // A missing config fails the test even for a non-root user.
        unavailable_ = false;
        return false;
    }
    char folder[] = "/tmp/dummy-xorg-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        // unavailable_ keeps its euid-based value here, so a non-root user skips on this failure
        // too.
        return false;
    }
    logFolder_ = folder;
    std::string log = logFolder_ + "/Xorg.log";

    // No console of its own (-novtswitch, -sharevts), no input devices (the config), no TCP;
    // the clients type through XTest.
    std::string number;
    XServerLaunch launch = launchXServer("Xorg",
                                         {"-config", config, "-logfile", log, "-nolisten", "tcp",
                                          "-noreset", "-novtswitch", "-sharevts"},
                                         30000, &pid_, &number, &error_);
    // The log tail is read before stop() below removes the log.
    if (launch == XServerLaunch::TimedOut)
        error_ = "Xorg did not report a display within 30 s;" + logTail(log);
    if (launch == XServerLaunch::EndedEarly) {
        error_ =
            "Xorg (dummy driver) ended before it was ready (are xserver-xorg-core "
            "and xserver-xorg-video-dummy installed?);" +
            logTail(log);
    }
    if (launch != XServerLaunch::Ready) {
        std::string reason = error_;
        stop();
        error_ = reason;
        // The hint is appended only when the user is not root.
        if (unavailable_) error_ += "\n  (Xorg runs as root here, as on the CI machine)";
        return false;
    }
    display_ = ":" + number;
    // Later connections with no display name in this process go to this server.
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void DummyXorgServer::stop()
{
    // The log folder is cleaned up after stopXServer, so the server has ended before its log is
    // unlinked.
    stopXServer(&pid_);
    display_.clear();
    if (!logFolder_.empty()) {
        std::string log = logFolder_ + "/Xorg.log";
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
    // Stops at the first connected output whose CRTC runs a mode, and frees each info it gets.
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
    // The first CRTC that runs a mode and drives an output gets the first mode of that size that
    // the server accepts, keeping its place, rotation and outputs.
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
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &rootWidth, &rootHeight,
                 &border, &depth);
    // If the server refused the size, the root keeps its old size and the result is false.
    return static_cast<int>(rootWidth) == width && static_cast<int>(rootHeight) == height;
}
