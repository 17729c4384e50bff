// SPDX-License-Identifier: MIT
// wine_target.cpp: the Windows program under Wine as the outside player meets it: its own
// prefix, 'n' for No, the client area inside the frame Wine draws, messages posted by a small
// Windows program, the exit code as Windows tells it, CR LF, and Windows' glyphs.
#include "game_target.h"

#include "clock.h"
#include "dumped_glyphs.h"
#include "files.h"

#include <X11/keysym.h>

#include <sys/stat.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Where PostToGame.exe wait writes the game's Windows exit code, in the working folder.
const char exitFile[] = "wine-exit-code.txt";

}  // namespace

std::string WineTarget::prepare()
{
    // The environment of every Windows program of the project, as the scripts source it.
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    std::string settings;
    if (!readFile(SNAKE_WINE_ENV, &settings)) return std::string("cannot read ") + SNAKE_WINE_ENV;
    std::istringstream lines(settings);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("export ", 0) != 0) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        setenv(line.substr(7, equals - 7).c_str(), value.c_str(), 1);
    }
    struct stat mark;
    if (stat((prefix_ + "/prefix-ready").c_str(), &mark) != 0) {
        return "the Wine prefix " + prefix_ + " is not prepared (the test windows.prefix does it)";
    }
    return "";
}

void WineTarget::starting(const std::string& workDir, const std::string& outDir)
{
    workDir_ = workDir;
    outDir_ = outDir;
    exitWatcher_.kill();
    exitWatched_ = false;
    std::remove((workDir_ + "/" + exitFile).c_str());
}

void WineTarget::windowShown()
{
    if (exitWatched_) return;
    // The game goes on once the watcher holds its process (or it takes too long).
    const std::string log = outDir_ + "/exit-watcher.log";
    std::string said;
    exitWatched_ = exitWatcher_.start(
        std::vector<std::string>{"wine", tools_ + "/PostToGame.exe", "wait", exitFile}, workDir_,
        log);
    bool holding =
        exitWatched_ &&
        waitFor([&] { return readFile(log, &said) && said.find("watching") != std::string::npos; },
                10000, 50);
    // Without it the exit code comes from Wine's process alone (see exitCode).
    if (!holding) {
        std::fprintf(stderr, "note: the exit watcher does not hold the game (see %s)\n",
                     log.c_str());
    }
}

// Wine's Yes/No box answers No with its 'n' key (it takes Escape as Cancel, which the game does
// not count as No).
XKey WineTarget::noKey() const
{
    return XK_n;
}

// The child of the game window inside the frame Wine draws (Wine replaces it when the game sets
// up OpenGL, and shrinks it to a pixel while the window is minimised: 0 then).
XWindow WineTarget::clientArea(XDriver& x, XWindow gameWindow)
{
    XWindow child = x.largestViewableChild(gameWindow);
    WindowGeometry place;
    return child != 0 && x.geometry(child, &place) && place.width > 1 && place.height > 1 ? child
                                                                                          : 0;
}

// With no window manager, the full-screen window is the one with no frame around its client
// area.
bool WineTarget::fullScreenWindow(XDriver& x, XWindow gameWindow)
{
    WindowGeometry whole, client;
    return x.geometry(gameWindow, &whole) && x.geometry(clientArea(x, gameWindow), &client) &&
           whole.width == client.width && whole.height == client.height;
}

// The glyphs GlyphDump.exe drew in the prefix (the fixture test windows.prefix).
const GlyphSet& WineTarget::glyphs()
{
    if (!glyphsLoaded_) {
        glyphsLoaded_ = true;
        std::string error;
        if (!loadDumpedGlyphs(prefix_ + "/glyphs", &glyphs_, &error)) {
            glyphs_ = GlyphSet();
            problem("the Windows build's glyphs cannot be loaded: " + error);
        }
    }
    return glyphs_;
}

void WineTarget::post(const std::string& what)
{
    finishPost();
    char name[48];
    std::snprintf(name, sizeof name, "/post-to-game-%02d.log", ++postNumber_);
    postLog_ = outDir_ + name;
    postWhat_ = what;
    postStarted_ = poster_.start(std::vector<std::string>{"wine", tools_ + "/PostToGame.exe", what},
                                 workDir_, postLog_);
    if (!postStarted_) problem("cannot start PostToGame.exe " + what);
}

void WineTarget::finishPost()
{
    if (!postStarted_) return;
    postStarted_ = false;
    int code = -1;
    bool ended = poster_.waitExit(30000, &code);
    if (!ended || code != 0) {
        problem("PostToGame.exe " + postWhat_ + " failed (see " + postLog_ + ")");
    }
}

// Wine's process ends with the program's exit code, unless Wine's server has killed (SIGKILL)
// the Linux process of a program that ended but lingered, as it may on a loaded machine: then
// only Windows' own exit code, as the watcher read it, tells.
int WineTarget::exitCode(int ended)
{
    bool killed = ended == 128 + SIGKILL;
    int watcherCode = -1;
    std::string text;
    int windowsCode = -1;
    bool told = exitWatched_ && exitWatcher_.waitExit(killed ? 20000 : 5000, &watcherCode) &&
                watcherCode == 0 && readFile(workDir_ + "/" + exitFile, &text) &&
                std::sscanf(text.c_str(), "exit %d", &windowsCode) == 1;
    if (!told) {
        if (killed) {
            problem(
                "the game's process was killed, and the watcher did not tell its Windows "
                "exit code (see " +
                outDir_ + "/exit-watcher.log)");
        }
        return ended;
    }
    if (ended != windowsCode && !killed) {
        problem("the process ended with " + std::to_string(ended) + ", Windows says " +
                std::to_string(windowsCode));
    }
    return windowsCode;
}

// The prefix's server and its desktop program end while their X server still runs, also when
// no game was started (a Windows helper alone may have started them): the next test's programs
// must not find a server bound to a display that has gone.
void WineTarget::finish()
{
    finishPost();
    ChildProcess wineServer;
    int code;
    for (const char* flag : {"-k", "-w"}) {
        if (wineServer.start(std::vector<std::string>{"wineserver", flag}, "/", "/dev/null")) {
            wineServer.waitExit(30000, &code);
        }
    }
    exitWatcher_.kill();
}
