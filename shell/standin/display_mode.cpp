// SPDX-License-Identifier: MIT
// display_mode.cpp: the display's mode through XRandR: the switch that ChangeDisplaySettingsA
// makes and checks, the desktop's mode given back, and the watcher that gives it back when
// the game dies without doing so.
//
// One owner of the mode. On an X server with XRandR 1.2 the stand-in alone switches: the CRTC
// of the primary monitor (the one that drives the output X names primary; where none is named,
// the one at (0, 0)) and no other, as Windows switches its main display. It switches and reads
// back on SDL's own connection to the server, so that its answer is the one the game's windows
// get: XWayland switches per program, for the program's own connection. A full-screen window
// is then a borderless, top-most window placed over that monitor (windows.cpp), and SDL never
// switches a mode. Where SDL runs on no X server with XRandR (SDL on Wayland), SDL alone
// switches, for an SDL full-screen window; the stand-in only keeps its request (services.cpp).
//
// The watcher is a second process, forked first thing in main while the game is a single
// thread. It holds one end of a socket pair and a process descriptor of the game. Before each
// switch the game tells it what the desktop ran on that CRTC (its mode, place, rotation and
// outputs) and the game's size, and after each give-back that the CRTC is the desktop's again.
// When the game ends - ended, crashed or was killed, SIGKILL too, also while a process the game
// forked without exec holds a copy of its end - the watcher looks at the display once: on each
// CRTC that still runs the game's size it sets the desktop's mode back; a mode the player chose
// meanwhile stays. Then it ends. It writes no files, holds no X connection while it waits, takes
// its signals at their default action whatever the game inherited, keeps no descriptor of the
// game's but its two, and sits in a process group of its own, so the keyboard's Ctrl+C and
// Ctrl+\ reach only the game. The game reaps it should it end first.
#include "shell/standin/standin_internal.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the desktop ran on a CRTC the game switched, and the game's size there.
struct DesktopRecord {
    RRCrtc crtc = 0;                            // the CRTC the game switched
    RRMode mode = 0;                            // the desktop's mode on it
    int x = 0, y = 0;                           // the CRTC's place on the screen
    int rotation = RR_Rotate_0;                 // and its rotation
    int screenWidth = 0, screenHeight = 0;      // the screen's size, in pixels
    int screenMmWidth = 0, screenMmHeight = 0;  // and in millimetres
    int gameWidth = 0, gameHeight = 0;          // the mode the game switched to
    std::vector<RROutput> outputs;              // the outputs the CRTC drives
};

int watcherSocket = -1;                // the game's end of the pair; -1 without a watcher
volatile sig_atomic_t watcherPid = 0;  // the watcher while it is not reaped; 0 without one
std::vector<DesktopRecord> switched;   // the CRTCs the game switched and has not given back
bool xRequestFailed = false;           // an X error came while a request was checked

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

// The line that tells the watcher a CRTC runs the desktop's mode again.
std::string givenBackLine(RRCrtc crtc)
{
    return "given-back " + std::to_string(crtc) + '\n';
}

// Applies one of the game's lines to a list of records (the game's own or the watcher's).
void apply(const std::string& line, std::vector<DesktopRecord>* records)
{
    DesktopRecord record;
    RRCrtc crtc = 0;
    if (decode(line, &record)) {
        crtc = record.crtc;
    } else if (line.compare(0, 11, "given-back ") == 0) {
        crtc = static_cast<RRCrtc>(std::strtoul(line.c_str() + 11, nullptr, 10));
    } else {
        return;
    }
    records->erase(std::remove_if(records->begin(), records->end(),
                                  [&](const DesktopRecord& r) { return r.crtc == crtc; }),
                   records->end());
    if (record.crtc != 0) records->push_back(record);
}

// The mode's record in the screen's list, or null.
const XRRModeInfo* modeInfo(const XRRScreenResources* resources, RRMode mode)
{
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) return &resources->modes[i];
    }
    return nullptr;
}

// A mode's size as the CRTC shows it, turned with its rotation.
void turnedSize(const XRRModeInfo& mode, int rotation, int* width, int* height)
{
    *width = static_cast<int>(mode.width);
    *height = static_cast<int>(mode.height);
    if (rotation & (RR_Rotate_90 | RR_Rotate_270)) std::swap(*width, *height);
}

// True when the CRTC runs a mode of that size. Read from the mode, not the CRTC's extent: XWayland
// answers a program that switched with the mode it asked for but with the monitor's extent.
bool runsSize(const XRRScreenResources* resources, const XRRCrtcInfo* crtc, int width, int height)
{
    const XRRModeInfo* mode = crtc->mode != 0 ? modeInfo(resources, crtc->mode) : nullptr;
    if (mode == nullptr) return false;
    int w, h;
    turnedSize(*mode, crtc->rotation, &w, &h);
    return w == width && h == height;
}

// Sets the desktop's mode back on the record's CRTC when it still runs the game's size there.
// True when the CRTC runs the desktop's mode afterwards or was left to the player's mode.
bool giveBack(Display* display, const DesktopRecord& r)
{
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool ok = true;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, r.crtc);
    if (crtc != nullptr && crtc->mode != r.mode &&
        runsSize(resources, crtc, r.gameWidth, r.gameHeight)) {
        int width = 0, height = 0;
        if (const XRRModeInfo* wanted = modeInfo(resources, r.mode)) {
            turnedSize(*wanted, r.rotation, &width, &height);
        }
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

// The watcher's signals as a freshly started program has them, whatever the game inherited:
// each at its default action (the time limit is SIGALRM's), none blocked; then the terminal's
// signals and a closed pipe's ignored, since they are the game's.
void defaultSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s = 1; s < NSIG; ++s) sigaction(s, &action, nullptr);  // SIGKILL's refuses: no matter
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) signal(s, SIG_IGN);
}

// Closes the descriptors from `first` to `last`, also those past 1024.
void closeRange(unsigned first, unsigned last)
{
    if (first > last || close_range(first, last, 0) == 0) return;
    // Kernels before 5.9: the open ones, as the process's descriptor folder lists them.
    std::vector<int> open;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(fds)) {
            if (entry->d_name[0] != '.') open.push_back(std::atoi(entry->d_name));
        }
        closedir(fds);
    }
    for (int fd : open) {
        if (static_cast<unsigned>(fd) >= first && static_cast<unsigned>(fd) <= last) close(fd);
    }
}

// Closes every descriptor past the standard three but those in `kept` (-1 entries ignored).
void closeAllBut(std::vector<int> kept)
{
    std::sort(kept.begin(), kept.end());
    unsigned from = 3;
    for (int fd : kept) {
        if (fd < static_cast<int>(from)) continue;
        closeRange(from, static_cast<unsigned>(fd) - 1);
        from = static_cast<unsigned>(fd) + 1;
    }
    closeRange(from, ~0U);
}

// Reads what the game has sent into the records; false once its end is closed.
bool readRecords(int socket, std::string* pending, std::vector<DesktopRecord>* records)
{
    char chunk[512];
    for (;;) {
        ssize_t got = recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (got <= 0) return false;
        pending->append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = pending->find('\n')) != std::string::npos;) {
            apply(pending->substr(0, end + 1), records);
            pending->erase(0, end + 1);
        }
    }
}

// The watcher's life: reads the game's records until the game ends, then gives the desktop its
// mode back where the game left its own, and ends. `game` is the game's process descriptor
// (-1 where the kernel has none: then the watcher asks every second who its parent is).
[[noreturn]] void watch(int socket, int game)
{
    // Out of the game's process group (the terminal's signals are the game's), named apart
    // from it (a kill by the game's name leaves it), holding nothing of the game's open.
    setpgid(0, 0);
    defaultSignals();
    prctl(PR_SET_NAME, "snake-display", 0, 0, 0);
    if (chdir("/") != 0) {
        // The working folder stays held; nothing else depends on it.
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
    }
    closeAllBut({socket, game});

    pid_t parent = getppid();
    std::vector<DesktopRecord> records;
    std::string pending;
    for (bool ended = false; !ended;) {
        pollfd watched[2] = {{socket, POLLIN, 0}, {game, POLLIN, 0}};
        int ready = poll(watched, game >= 0 ? 2 : 1, game >= 0 ? -1 : 1000);
        if (ready < 0 && errno != EINTR) break;
        // The game's end closes once every copy of it is closed; its process descriptor tells
        // of its death also while a process it forked holds a copy.
        ended = !readRecords(socket, &pending, &records) ||
                (game >= 0 ? watched[1].revents != 0 : getppid() != parent);
    }
    if (!records.empty()) {
        alarm(10);  // a display that no longer answers does not keep the watcher
        XSetErrorHandler(noteXError);
        XSetIOErrorHandler(endWatcher);  // the display went: nothing left to give back
        if (Display* display = XOpenDisplay(nullptr)) {
            for (const DesktopRecord& record : records) giveBack(display, record);
            XCloseDisplay(display);
        }
    }
    _exit(0);
}

// Reaps the watcher should it end before the game: a child left unreaped stays a zombie.
void reapWatcher(int)
{
    int saved = errno;
    pid_t pid = watcherPid;
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) watcherPid = 0;
    errno = saved;
}

// Sends the watcher a line (a no-op without one).
void tellWatcher(const std::string& line)
{
    if (watcherSocket < 0) return;
    if (send(watcherSocket, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "sphere-snake: the display watcher is gone\n");
        close(watcherSocket);
        watcherSocket = -1;
    }
}

// ---------------------------------------------------------------- the switch

// SDL's own connection to the X server, from one of the game's windows or, while there is none,
// from a hidden window made for the asking; null when SDL runs on no X server.
Display* sdlConnection()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return nullptr;
    StandinWindow* existing = standinFirstWindow();
    SDL_Window* window =
        existing ? existing->sdl : SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
    }
    if (existing == nullptr) SDL_DestroyWindow(window);
    return display;
}

// True when the X server speaks XRandR 1.2 or later.
bool hasRandr12(Display* display)
{
    int event, error, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

// The primary monitor's CRTC: the one that drives the output X names primary, else the one at
// (0, 0), else the first that runs a mode; 0 when none runs one.
RRCrtc primaryCrtc(Display* display, XRRScreenResources* resources)
{
    RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    RRCrtc named = 0, corner = 0, first = 0;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc == nullptr) continue;
        if (crtc->mode != 0 && crtc->noutput > 0) {
            RRCrtc id = resources->crtcs[i];
            for (int o = 0; o < crtc->noutput; ++o) {
                if (primary != 0 && crtc->outputs[o] == primary) named = id;
            }
            if (crtc->x == 0 && crtc->y == 0 && corner == 0) corner = id;
            if (first == 0) first = id;
        }
        XRRFreeCrtcInfo(crtc);
    }
    return named != 0 ? named : corner != 0 ? corner : first;
}

// The output's fastest mode of that size (turned with the CRTC); 0 when it has none.
RRMode gameModeOn(Display* display, XRRScreenResources* resources, RROutput output,
                  Rotation rotation, int width, int height)
{
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) return 0;
    RRMode best = 0;
    double bestRate = -1.0;
    for (int i = 0; i < info->nmode; ++i) {
        const XRRModeInfo* mode = modeInfo(resources, info->modes[i]);
        if (mode == nullptr) continue;
        int w, h;
        turnedSize(*mode, rotation, &w, &h);
        if (w != width || h != height) continue;
        double rate = mode->hTotal && mode->vTotal
                          ? static_cast<double>(mode->dotClock) / (mode->hTotal * mode->vTotal)
                          : 0.0;
        if (rate > bestRate) {
            best = mode->id;
            bestRate = rate;
        }
    }
    XRRFreeOutputInfo(info);
    return best;
}

// True when the screen's pixels have the depth asked for (0: any); 24 and 32 are one depth,
// since X servers keep 24-bit pixels in 32 bits.
bool depthFits(Display* display, int bitsPerPixel)
{
    int have = DefaultDepth(display, DefaultScreen(display));
    if (have == 24) have = 32;
    if (bitsPerPixel == 24) bitsPerPixel = 32;
    return bitsPerPixel == 0 || have == bitsPerPixel;
}

// What the desktop runs on a CRTC now, as a record with the game's size.
DesktopRecord recordOf(Display* display, RRCrtc id, const XRRCrtcInfo& crtc, int gameWidth,
                       int gameHeight)
{
    DesktopRecord r;
    r.crtc = id;
    r.mode = crtc.mode;
    r.x = crtc.x;
    r.y = crtc.y;
    r.rotation = crtc.rotation;
    r.screenWidth = DisplayWidth(display, DefaultScreen(display));
    r.screenHeight = DisplayHeight(display, DefaultScreen(display));
    r.screenMmWidth = DisplayWidthMM(display, DefaultScreen(display));
    r.screenMmHeight = DisplayHeightMM(display, DefaultScreen(display));
    r.gameWidth = gameWidth;
    r.gameHeight = gameHeight;
    r.outputs.assign(crtc.outputs, crtc.outputs + crtc.noutput);
    return r;
}

// Notes a record in the game's list and tells the watcher.
void remember(const DesktopRecord& record)
{
    apply(encode(record), &switched);
    tellWatcher(encode(record));
}

// Notes that a CRTC runs the desktop's mode again, and tells the watcher.
void forget(RRCrtc crtc)
{
    apply(givenBackLine(crtc), &switched);
    tellWatcher(givenBackLine(crtc));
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
    // The game's process descriptor, for the watcher to learn of its death (closed on exec).
    int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    struct sigaction reaping {};
    bool reap = sigaction(SIGCHLD, nullptr, &reaping) == 0 && reaping.sa_handler == SIG_DFL;
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        watch(ends[1], self);
    }
    close(ends[1]);
    if (self >= 0) close(self);
    if (pid < 0) {
        close(ends[0]);
        return;
    }
    watcherSocket = ends[0];
    watcherPid = pid;
    // Where SIGCHLD is ignored the system reaps the watcher itself.
    if (reap) {
        reaping.sa_handler = reapWatcher;
        sigemptyset(&reaping.sa_mask);
        reaping.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &reaping, nullptr);
        reapWatcher(0);  // a watcher that ended before the handler was there
    }
}

StandinSwitch standinSwitchDisplay(int width, int height, int bitsPerPixel, SDL_Point* corner)
{
    Display* display = sdlConnection();
    if (display == nullptr || !hasRandr12(display)) return StandinSwitch::NotX;
    NotedXErrors noted;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return StandinSwitch::Refused;
    StandinSwitch result = StandinSwitch::NoMode;
    RRCrtc id = primaryCrtc(display, resources);
    XRRCrtcInfo* crtc = id != 0 ? XRRGetCrtcInfo(display, resources, id) : nullptr;
    if (crtc != nullptr && crtc->noutput > 0 && depthFits(display, bitsPerPixel)) {
        *corner = SDL_Point{crtc->x, crtc->y};
        RRMode game = gameModeOn(display, resources, crtc->outputs[0], crtc->rotation, width, height);
        if (runsSize(resources, crtc, width, height)) {
            result = StandinSwitch::Done;  // it runs that size already
        } else if (game != 0) {
            DesktopRecord desktop = recordOf(display, id, *crtc, width, height);
            remember(desktop);  // before the switch: a kill right after it is covered
            bool set = checkedRequest(display, [&] {
                return XRRSetCrtcConfig(display, resources, id, CurrentTime, crtc->x, crtc->y,
                                        game, crtc->rotation, crtc->outputs,
                                        crtc->noutput) == RRSetConfigSuccess;
            });
            // The display's own word, on the game's connection, on what the monitor runs now.
            XRRCrtcInfo* now = set ? XRRGetCrtcInfo(display, resources, id) : nullptr;
            result = now != nullptr && runsSize(resources, now, width, height)
                         ? StandinSwitch::Done
                         : StandinSwitch::Refused;
            if (now != nullptr) XRRFreeCrtcInfo(now);
            if (result != StandinSwitch::Done && (!set || giveBack(display, desktop))) forget(id);
        }
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(resources);
    return result;
}

void standinRestoreDesktopMode()
{
    if (switched.empty()) return;
    NotedXErrors noted;
    Display* display = sdlConnection();
    if (display == nullptr) return;
    std::vector<DesktopRecord> records = switched;
    for (const DesktopRecord& record : records) {
        if (giveBack(display, record)) forget(record.crtc);
    }
}

SDL_Point standinScreenOrigin()
{
    SDL_Point origin{0, 0};
    Display* display = sdlConnection();
    if (display == nullptr || !hasRandr12(display)) return origin;
    NotedXErrors noted;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return origin;
    RRCrtc id = primaryCrtc(display, resources);
    if (XRRCrtcInfo* crtc = id != 0 ? XRRGetCrtcInfo(display, resources, id) : nullptr) {
        origin = SDL_Point{crtc->x, crtc->y};
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return origin;
}
