// SPDX-License-Identifier: MIT
// display_mode.cpp: the display's mode through XRandR: the switch that ChangeDisplaySettingsA
// makes and checks, the desktop's mode given back, and the watcher that gives it back when
// the game dies without doing so.
//
// The watcher is a second process, forked first thing in main while the game is a single
// thread. It holds one end of a socket pair; the game holds the other and, before each switch,
// tells it what the desktop ran (the CRTC, its mode, place, rotation and outputs) and the
// game's size. When the game's end closes - the game ended, crashed or was killed, SIGKILL
// too - the watcher looks at the display once: if it still runs the game's size there, it
// sets the desktop's mode back; a mode the player chose meanwhile stays. Then it ends. It
// writes no files, holds no X connection while it waits, and sits in a process group of its
// own, so the keyboard's Ctrl+C and Ctrl+\ reach only the game.
#include "shell/standin/standin_internal.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the desktop ran on the CRTC the game switches, and the game's size there.
struct DesktopRecord {
    RRCrtc crtc = 0;                            // the CRTC of the game's display
    RRMode mode = 0;                            // the desktop's mode on it
    int x = 0, y = 0;                           // the CRTC's place on the screen
    int rotation = RR_Rotate_0;                 // and its rotation
    int screenWidth = 0, screenHeight = 0;      // the screen's size, in pixels
    int screenMmWidth = 0, screenMmHeight = 0;  // and in millimetres
    int gameWidth = 0, gameHeight = 0;          // the mode the game switches to
    std::vector<RROutput> outputs;              // the outputs the CRTC drives
};

int watcherSocket = -1;        // the game's end of the pair; -1 without a watcher
DesktopRecord desktop;         // the record of the stand-in's last switch
bool desktopRecorded = false;  // a switch was made (and the watcher told)
bool xRequestFailed = false;   // an X error came while a request was checked

// Notes an X error instead of ending the process, as Xlib's own handler would.
int noteXError(Display*, XErrorEvent*)
{
    xRequestFailed = true;
    return 0;
}

// While it lives, X errors are noted instead of ending the process (Xlib's own handler and
// SDL's end it): a CRTC that went away meanwhile is no reason to stop the game.
class NotedXErrors {
public:
    NotedXErrors() : previous_(XSetErrorHandler(noteXError)) {}
    ~NotedXErrors() { XSetErrorHandler(previous_); }
    NotedXErrors(const NotedXErrors&) = delete;
    NotedXErrors& operator=(const NotedXErrors&) = delete;

private:
    int (*previous_)(Display*, XErrorEvent*);
};

// Sends a request and waits for the server's answer; false when it answered with an error.
// Called while X errors are noted.
template <typename Request>
bool checkedRequest(Display* display, Request request)
{
    XSync(display, False);
    xRequestFailed = false;
    bool ok = request();
    XSync(display, False);
    return ok && !xRequestFailed;
}

// The record as the line the game sends the watcher.
std::string encode(const DesktopRecord& r)
{
    std::string line = "desktop";
    for (long value : {static_cast<long>(r.crtc), static_cast<long>(r.mode), long{r.x}, long{r.y},
                       long{r.rotation}, long{r.screenWidth}, long{r.screenHeight},
                       long{r.screenMmWidth}, long{r.screenMmHeight}, long{r.gameWidth},
                       long{r.gameHeight}, static_cast<long>(r.outputs.size())}) {
        line += ' ' + std::to_string(value);
    }
    for (RROutput output : r.outputs) line += ' ' + std::to_string(output);
    return line + '\n';
}

// Reads a line of encode's; false when it is not one.
bool decode(const std::string& line, DesktopRecord* r)
{
    const char* p = line.c_str();
    if (std::strncmp(p, "desktop ", 8) != 0) return false;
    p += 8;
    long values[12];
    for (long& value : values) {
        char* end;
        value = std::strtol(p, &end, 10);
        if (end == p) return false;
        p = end;
    }
    if (values[11] < 1 || values[11] > 16) return false;
    r->crtc = static_cast<RRCrtc>(values[0]);
    r->mode = static_cast<RRMode>(values[1]);
    r->x = static_cast<int>(values[2]);
    r->y = static_cast<int>(values[3]);
    r->rotation = static_cast<int>(values[4]);
    r->screenWidth = static_cast<int>(values[5]);
    r->screenHeight = static_cast<int>(values[6]);
    r->screenMmWidth = static_cast<int>(values[7]);
    r->screenMmHeight = static_cast<int>(values[8]);
    r->gameWidth = static_cast<int>(values[9]);
    r->gameHeight = static_cast<int>(values[10]);
    r->outputs.clear();
    for (long i = 0; i < values[11]; ++i) {
        char* end;
        long output = std::strtol(p, &end, 10);
        if (end == p) return false;
        r->outputs.push_back(static_cast<RROutput>(output));
        p = end;
    }
    return true;
}

// The mode's record in the screen's list, or null.
const XRRModeInfo* modeInfo(const XRRScreenResources* resources, RRMode mode)
{
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) return &resources->modes[i];
    }
    return nullptr;
}

// True when the CRTC runs a mode of that size. Read from the mode, not the CRTC's extent: XWayland
// answers a program that switched with the mode it asked for but with the monitor's extent.
bool runsSize(const XRRScreenResources* resources, const XRRCrtcInfo* crtc, int width, int height)
{
    const XRRModeInfo* mode = crtc->mode != 0 ? modeInfo(resources, crtc->mode) : nullptr;
    if (mode == nullptr) return false;
    int w = static_cast<int>(mode->width), h = static_cast<int>(mode->height);
    if (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) std::swap(w, h);  // as SDL counts it
    return w == width && h == height;
}

// Sets the desktop's mode back on the record's CRTC when it still runs the game's size there.
// True when the display runs the desktop's mode afterwards or was left to the player's mode.
bool giveBack(Display* display, const DesktopRecord& r)
{
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool ok = true;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, r.crtc);
    if (crtc != nullptr && crtc->mode != r.mode &&
        runsSize(resources, crtc, r.gameWidth, r.gameHeight)) {
        const XRRModeInfo* wanted = modeInfo(resources, r.mode);
        int width = wanted ? static_cast<int>(wanted->width) : 0;
        int height = wanted ? static_cast<int>(wanted->height) : 0;
        if (r.rotation & (RR_Rotate_90 | RR_Rotate_270)) std::swap(width, height);
        // Someone may have made the screen smaller meanwhile: the desktop's size first.
        int screenWidth = DisplayWidth(display, DefaultScreen(display));
        int screenHeight = DisplayHeight(display, DefaultScreen(display));
        if (screenWidth < r.x + width || screenHeight < r.y + height) {
            checkedRequest(display, [&] {
                XRRSetScreenSize(display, root, r.screenWidth, r.screenHeight, r.screenMmWidth,
                                 r.screenMmHeight);
                return true;
            });
        }
        RROutput* outputs = const_cast<RROutput*>(r.outputs.data());
        ok = checkedRequest(display, [&] {
            return XRRSetCrtcConfig(display, resources, r.crtc, CurrentTime, r.x, r.y, r.mode,
                                    static_cast<Rotation>(r.rotation), outputs,
                                    static_cast<int>(r.outputs.size())) == RRSetConfigSuccess;
        });
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(resources);
    return ok;
}

// ---------------------------------------------------------------- the watcher

// Ends the watcher at once, without the exit handlers it copied from the game.
int endWatcher(Display*)
{
    _exit(0);
}

// The watcher's life: reads records until the game's end closes, then gives the desktop its
// mode back where the game left its own, and ends.
[[noreturn]] void watch(int socket)
{
    // Out of the game's process group (the terminal's signals are the game's), named apart
    // from it (a kill by the game's name leaves it), holding nothing of the game's open.
    setpgid(0, 0);
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) signal(s, SIG_IGN);
    prctl(PR_SET_NAME, "snake-display", 0, 0, 0);
    if (chdir("/") != 0) {
        // The working folder stays held; nothing else depends on it.
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != socket) close(fd);
    }

    DesktopRecord record;
    bool recorded = false;
    std::string pending;
    char chunk[512];
    for (;;) {
        ssize_t got = read(socket, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            DesktopRecord next;
            if (decode(pending.substr(0, end + 1), &next)) {
                record = next;
                recorded = true;
            }
            pending.erase(0, end + 1);
        }
    }
    if (recorded) {
        alarm(10);  // a display that no longer answers does not keep the watcher
        XSetErrorHandler(noteXError);
        XSetIOErrorHandler(endWatcher);  // the display went: nothing left to give back
        if (Display* display = XOpenDisplay(nullptr)) {
            giveBack(display, record);
            XCloseDisplay(display);
        }
    }
    _exit(0);
}

// Tells the watcher the desktop's record (a no-op without one).
void tellWatcher(const DesktopRecord& r)
{
    if (watcherSocket < 0) return;
    std::string line = encode(r);
    if (send(watcherSocket, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "sphere-snake: the display watcher is gone\n");
        close(watcherSocket);
        watcherSocket = -1;
    }
}

// The CRTC that shows SDL's first display: the one at its place, else the primary output's,
// else the first one that runs a mode.
RRCrtc displayCrtc(Display* display, XRRScreenResources* resources)
{
    SDL_Rect bounds{};
    bool placed = SDL_GetDisplayBounds(0, &bounds) == 0;
    RRCrtc first = 0, primary = 0;
    RROutput primaryOutput = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc == nullptr) continue;
        RRCrtc id = resources->crtcs[i];
        bool active = crtc->mode != 0 && crtc->noutput > 0;
        bool here = placed && crtc->x == bounds.x && crtc->y == bounds.y;
        for (int o = 0; o < crtc->noutput; ++o) {
            if (crtc->outputs[o] == primaryOutput && active) primary = id;
        }
        XRRFreeCrtcInfo(crtc);
        if (active && here) return id;
        if (active && first == 0) first = id;
    }
    return primary != 0 ? primary : first;
}

// The output mode of the game's size (SDL's, turned with the CRTC) closest to SDL's refresh
// rate; 0 when there is none.
RRMode gameModeOn(Display* display, XRRScreenResources* resources, RROutput output,
                  Rotation rotation, const SDL_DisplayMode& wanted)
{
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) return 0;
    RRMode best = 0;
    double bestDistance = 1e9;
    for (int i = 0; i < info->nmode; ++i) {
        const XRRModeInfo* mode = modeInfo(resources, info->modes[i]);
        if (mode == nullptr) continue;
        int w = static_cast<int>(mode->width), h = static_cast<int>(mode->height);
        if (rotation & (RR_Rotate_90 | RR_Rotate_270)) std::swap(w, h);
        if (w != wanted.w || h != wanted.h) continue;
        double rate = mode->hTotal && mode->vTotal
                          ? static_cast<double>(mode->dotClock) / (mode->hTotal * mode->vTotal)
                          : 0.0;
        double distance = wanted.refresh_rate ? std::abs(rate - wanted.refresh_rate) : 0.0;
        if (best == 0 || distance < bestDistance) {
            best = mode->id;
            bestDistance = distance;
        }
    }
    XRRFreeOutputInfo(info);
    return best;
}

// True when the X server speaks XRandR 1.2 or later.
bool hasRandr12(Display* display)
{
    int event, error, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

// The number of threads the process runs (0 when it cannot be told).
int threadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    int count = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(tasks);
    return count;
}

}  // namespace

void standinStartDisplayWatcher()
{
    // The watcher goes on as a copy of this process: only a process of one thread can be
    // copied safely (a library preloaded into the game may have started others).
    if (threadCount() != 1) {
        std::fprintf(stderr,
                     "sphere-snake: no display watcher (the process runs threads at "
                     "start-up); a crash in full screen would keep the display's mode\n");
        return;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        watch(ends[1]);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return;
    }
    watcherSocket = ends[0];
}

StandinSwitch standinSwitchDisplay(const SDL_DisplayMode& mode)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return StandinSwitch::NotX;
    NotedXErrors noted;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return StandinSwitch::NotX;
    if (!hasRandr12(display)) {
        XCloseDisplay(display);
        return StandinSwitch::NotX;
    }
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    XRRCrtcInfo* crtc = nullptr;
    StandinSwitch result = StandinSwitch::Refused;
    RRCrtc crtcId = resources ? displayCrtc(display, resources) : 0;
    if (crtcId != 0) crtc = XRRGetCrtcInfo(display, resources, crtcId);
    if (crtc != nullptr && crtc->noutput > 0) {
        RRMode game = gameModeOn(display, resources, crtc->outputs[0], crtc->rotation, mode);
        if (runsSize(resources, crtc, mode.w, mode.h)) {
            result = StandinSwitch::Done;  // it runs that size already
        } else if (game != 0) {
            if (!desktopRecorded || desktop.crtc != crtcId || crtc->mode != desktop.mode) {
                desktop.crtc = crtcId;
                desktop.mode = crtc->mode;
                desktop.x = crtc->x;
                desktop.y = crtc->y;
                desktop.rotation = crtc->rotation;
                desktop.screenWidth = DisplayWidth(display, DefaultScreen(display));
                desktop.screenHeight = DisplayHeight(display, DefaultScreen(display));
                desktop.screenMmWidth = DisplayWidthMM(display, DefaultScreen(display));
                desktop.screenMmHeight = DisplayHeightMM(display, DefaultScreen(display));
                desktop.outputs.assign(crtc->outputs, crtc->outputs + crtc->noutput);
            }
            desktop.gameWidth = mode.w;
            desktop.gameHeight = mode.h;
            desktopRecorded = true;
            tellWatcher(desktop);  // before the switch: a kill right after it is covered
            bool set = checkedRequest(display, [&] {
                return XRRSetCrtcConfig(display, resources, crtcId, CurrentTime, crtc->x, crtc->y,
                                        game, crtc->rotation, crtc->outputs,
                                        crtc->noutput) == RRSetConfigSuccess;
            });
            // The display's own word on what it runs now (a server that switches per program,
            // as XWayland does, answers for this connection).
            XRRCrtcInfo* now = set ? XRRGetCrtcInfo(display, resources, crtcId) : nullptr;
            if (now != nullptr && runsSize(resources, now, mode.w, mode.h)) {
                result = StandinSwitch::Done;
            }
            if (now != nullptr) XRRFreeCrtcInfo(now);
            if (set && result != StandinSwitch::Done) giveBack(display, desktop);
        }
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return result;
}

void standinRestoreDesktopMode()
{
    if (!desktopRecorded) return;
    NotedXErrors noted;
    if (Display* display = XOpenDisplay(nullptr)) {
        giveBack(display, desktop);
        XCloseDisplay(display);
    }
}
