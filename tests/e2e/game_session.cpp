// SPDX-License-Identifier: MIT
// game_session.cpp: the scenario fixture and the readings of the game's screen.
#include "game_session.h"

#include "freetype_glyphs.h"
#ifdef SNAKE_WINE_PREFIX
#include "dumped_glyphs.h"
#endif
#include "png_writer.h"

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifndef SPHERE_SNAKE_EXE
#error "SPHERE_SNAKE_EXE must name the game's executable"
#endif
#ifndef E2E_OUTPUT_DIR
#error "E2E_OUTPUT_DIR must name the folder for shots and logs"
#endif
// The Windows layer builds these scenarios with SNAKE_WINDOWS_TOOLS, the folder of the Windows
// programs (SPHERE_SNAKE_EXE is then SphereSnake.exe), and SNAKE_WINE_PREFIX, the Wine prefix
// the layer's fixture prepares.
#if defined(SNAKE_WINDOWS_TOOLS) && !defined(SNAKE_WINE_PREFIX)
#error "SNAKE_WINE_PREFIX must name the Wine prefix"
#endif

namespace {

// The glyphs the game prints with: the Linux build's from FreeType; the Windows build's as
// GlyphDump.exe drew them in the layer's Wine prefix (the fixture test windows.prefix).
const GlyphSet& screenGlyphs()
{
#ifdef SNAKE_WINE_PREFIX
    static GlyphSet glyphs;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        std::string error;
        if (!loadDumpedGlyphs(SNAKE_WINE_PREFIX "/glyphs", &glyphs, &error)) {
            glyphs = GlyphSet();
            std::fprintf(stderr, "the Windows build's glyphs cannot be loaded: %s\n",
                         error.c_str());
        }
    }
    return glyphs;
#else
    return gameGlyphs();
#endif
}

// A text as the game's glyphs print it. Under Wine with Mesa the space's glyph moves the pen
// nowhere (Wine makes it a glBitmap without pixels, which Mesa drops from display lists; see
// docs/WINDOWS.md), so the blanks of a line vanish from the screen and from its reading.
std::string asPrinted(const std::string& text)
{
    if (screenGlyphs().glyph(' ').advance != 0) return text;
    std::string printed;
    for (char c : text) {
        if (c != ' ') printed += c;
    }
    return printed;
}

// Where PostToGame.exe wait writes the game's Windows exit code, in the working folder.
const char wineExitFile[] = "wine-exit-code.txt";

// The heights of the block lines, as the overlay lays them out.
const double blockRows[] = {3, 2, 1, 0, -1, -2, -3};
const int longestBlockLine = 300;  // pixels: 32 characters of the 16-pixel bold font

void makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) break;
    }
}

}  // namespace

bool playedUnderWine()
{
#ifdef SNAKE_WINDOWS_TOOLS
    return true;
#else
    return false;
#endif
}

std::string scoreLineEnd()
{
    return playedUnderWine() ? "\r\n" : "\n";
}

const char* screenName(GameScreen screen)
{
    switch (screen) {
    case GameScreen::SkillMenu: return "skill menu";
    case GameScreen::Death: return "death screen";
    case GameScreen::Pause: return "pause screen";
    case GameScreen::LevelDone: return "level complete";
    case GameScreen::Running: return "running game";
    case GameScreen::Other: return "other screen";
    }
    return "?";
}

Box hudRow(const Projection& view, double y)
{
    double px, py;
    view.toScreen(5, y, 1, &px, &py);
    return Box{static_cast<int>(px) - 3, static_cast<int>(py) - 15, view.width,
               static_cast<int>(py) + 5};
}

Box blockRow(const Projection& view, double y)
{
    double px, py;
    view.toScreen(-6, y, 1, &px, &py);
    return Box{static_cast<int>(px) - 3, static_cast<int>(py) - 15,
               static_cast<int>(px) + longestBlockLine, static_cast<int>(py) + 5};
}

std::vector<Box> sphereMasks(const ColourMap& shot, const Projection& view)
{
    std::vector<Box> masks;
    for (Colour colour : {Colour::Green, Colour::Yellow, Colour::Red}) {
        for (const Blob& blob : findBlobs(shot, colour, 12)) {
            masks.push_back(Box{blob.bounds.x0 - 4, blob.bounds.y0 - 4, blob.bounds.x1 + 4,
                                blob.bounds.y1 + 4});
        }
    }
    for (const Cell& cell : cellsShowing(shot, view, Colour::White)) {
        masks.push_back(sphereBox(view, cell, 4));
    }
    return masks;
}

GameScreen screenOf(const ColourMap& map, const Projection& view, const std::vector<Box>& masks)
{
    bool ink[7];
    for (int i = 0; i < 7; ++i) {
        ink[i] = countInk(map, blockRow(view, blockRows[i]), masks) >= INK_PRESENT;
    }
    bool r3 = ink[0], r2 = ink[1], r1 = ink[2], r0 = ink[3], m1 = ink[4], m2 = ink[5], m3 = ink[6];
    if (r3 && r2 && r1 && r0 && m2 && !m3) return GameScreen::SkillMenu;
    if (!r3 && r2 && r1 && r0 && !m1 && !m2 && !m3) return GameScreen::Death;
    if (!r3 && !r2 && !r1 && r0 && m1 && !m2 && !m3) return GameScreen::Pause;
    if (!r3 && !r2 && !r1 && r0 && m1 && m3) return GameScreen::LevelDone;
    if (!r3 && !r2 && !r1 && !r0 && !m1 && !m2 && !m3) return GameScreen::Running;
    return GameScreen::Other;
}

GameScreen readScreen(const Shot& shot, const Projection& view)
{
    ColourMap map = classify(shot);
    return screenOf(map, view, sphereMasks(map, view));
}

int inkIn(const Shot& shot, const Projection& view, const Box& area)
{
    ColourMap map = classify(shot);
    return countInk(map, area, sphereMasks(map, view));
}

SceneView readScene(const Shot& shot, const Projection& view)
{
    SceneView scene;
    ColourMap map = classify(shot);
    scene.screen = screenOf(map, view, sphereMasks(map, view));
    scene.body = cellsShowing(map, view, Colour::Red, 0.6);
    // Segments lying on one another add up to a white centre in a deep red rim: body. (The
    // head over segments has a pink rim: white plus red.)
    std::vector<Cell> heads;
    for (const Cell& cell : cellsShowing(map, view, Colour::White)) {
        if (ringShare(map, view, cell, Colour::DeepRed, 0.7, 0.95) >= 0.3) {
            scene.body.push_back(cell);
        } else {
            heads.push_back(cell);
        }
    }
    if (heads.size() == 1) {
        scene.hasHead = true;
        scene.head = heads.front();
    }
    double sphereArea = 3.14159 * 0.25 * 0.25 * view.pixelsPerUnit() * view.pixelsPerUnit();
    int minArea = static_cast<int>(sphereArea * 0.3);
    std::vector<Blob> green = findBlobs(map, Colour::Green, minArea);
    if (!green.empty()) {
        scene.hasApple = true;
        scene.apple = view.cellAt(green.front().centreX, green.front().centreY);
    }
    std::vector<Blob> yellow = findBlobs(map, Colour::Yellow, minArea);
    if (!yellow.empty()) {
        scene.hasBonus = true;
        scene.bonus = view.cellAt(yellow.front().centreX, yellow.front().centreY);
    }
    return scene;
}

InkImage textInk(const Shot& shot, const Projection& view)
{
    ColourMap map = classify(shot);
    InkImage image(shot.width, shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (map.ink(x, y)) image.set(x, y, Ink::Inked);
        }
    }
    for (const Box& mask : sphereMasks(map, view)) {
        for (int y = std::max(mask.y0, 0); y < std::min(mask.y1, shot.height); ++y) {
            for (int x = std::max(mask.x0, 0); x < std::min(mask.x1, shot.width); ++x) {
                image.set(x, y, Ink::Unknown);
            }
        }
    }
    return image;
}

namespace {

// Where a line printed at (x, y) of the text plane starts, its baseline row and the band its
// glyphs can ink, up to column `right`.
struct LinePlace {
    int penX, baseline;
    InkArea area;
};

LinePlace placeOf(const Projection& view, double x, double y, int right)
{
    const GlyphSet& glyphs = screenGlyphs();
    const int slack = 2;
    double px, py;
    view.toScreen(x, y, 1, &px, &py);
    // The window position of the raster, y from the bottom, lands on pixel floor(...).
    int penX = static_cast<int>(std::floor(px));
    int baseline = view.height - 1 - static_cast<int>(std::floor(view.height - py));
    InkArea area{penX - glyphs.overhang() - slack, baseline - glyphs.ascent() - slack, right,
                 baseline + glyphs.descent() + slack + 1};
    return {penX, baseline, area};
}

// Block lines run at most to the field's right border (x = 5, on the playfield).
int blockRight(const Projection& view)
{
    double px, py;
    view.toScreen(4.75, 0, 0, &px, &py);
    return static_cast<int>(px);
}

}  // namespace

LineReading readHudLine(const Shot& shot, const Projection& view, double y)
{
    LinePlace place = placeOf(view, 5, y, view.width);
    return readLine(screenGlyphs(), textInk(shot, view), place.area, place.penX, place.baseline);
}

LineReading readBlockLine(const Shot& shot, const Projection& view, double y)
{
    LinePlace place = placeOf(view, -6, y, blockRight(view));
    return readLine(screenGlyphs(), textInk(shot, view), place.area, place.penX, place.baseline);
}

::testing::AssertionResult blockLineIs(const Shot& shot, const Projection& view, double y,
                                       const std::string& text)
{
    LinePlace place = placeOf(view, -6, y, blockRight(view));
    InkImage ink = textInk(shot, view);
    if (lineShows(screenGlyphs(), ink, place.area, place.penX, place.baseline, text)) {
        return ::testing::AssertionSuccess();
    }
    LineReading line = readLine(screenGlyphs(), ink, place.area, place.penX, place.baseline);
    return ::testing::AssertionFailure()
           << "the line at y = " << y << " is not \"" << text << "\": it reads "
           << (line.ok ? "\"" + line.text + "\"" : "nothing (" + line.error + ")");
}

HeadsUp readHeadsUp(const Shot& shot, const Projection& view)
{
    static const double rows[7] = {5.5, 4.5, 3.5, 2.5, 1.5, -1.5, -2.5};
    static const char* const labels[7] = {
        "FPS: ", "Points: ", "Snakes: ", "Level: ", "Highscore: ", "Apples left: ", "Apples: "};
    HeadsUp hud;
    int* values[7] = {&hud.fps,  &hud.points,     &hud.snakes, &hud.level,
                      &hud.best, &hud.applesLeft, &hud.apples};
    InkImage ink = textInk(shot, view);
    hud.ok = true;
    for (int i = 0; i < 7; ++i) {
        LinePlace place = placeOf(view, 5, rows[i], view.width);
        LineReading line = readLine(screenGlyphs(), ink, place.area, place.penX, place.baseline);
        hud.lines[i] = line.ok ? line.text : "?";
        if (!hud.ok) continue;
        const std::string label = asPrinted(labels[i]);
        std::string number = line.text.substr(std::min(label.size(), line.text.size()));
        char* end = nullptr;
        long value = std::strtol(number.c_str(), &end, 10);
        if (!line.ok) {
            hud.ok = false;
            hud.error = "heads-up line " + std::to_string(i + 1) + ": " + line.error;
        } else if (line.text.compare(0, label.size(), label) != 0 || number.empty() ||
                   *end != '\0' || std::to_string(value) != number) {
            hud.ok = false;
            hud.error = "heads-up line " + std::to_string(i + 1) + " reads \"" + line.text +
                        "\", not \"" + label + "<number>\"";
        } else {
            *values[i] = static_cast<int>(value);
        }
    }
    return hud;
}

std::string describe(const HeadsUp& hud)
{
    std::string text;
    for (int i = 0; i < 7; ++i) text += (i ? " | " : "") + hud.lines[i];
    return text;
}

void GameSession::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    outDir = std::string(E2E_OUTPUT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    removeFolder(outDir);
    makeFolders(outDir);
    workDir = makeTemporaryFolder();
    ASSERT_FALSE(workDir.empty()) << "no temporary working folder";
#ifdef SNAKE_WINE_PREFIX
    // Wine's own messages off, no .NET or HTML engine to install, and English boxes whatever
    // the caller's locale.
    setenv("WINEPREFIX", SNAKE_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    struct stat mark;
    ASSERT_EQ(stat(SNAKE_WINE_PREFIX "/prefix-ready", &mark), 0)
        << "the Wine prefix " SNAKE_WINE_PREFIX
           " is not prepared (the test windows.prefix does it)";
#endif
}

void GameSession::TearDown()
{
    game.kill();
    if (playedUnderWine()) {
        finishPostToGame();
        // The prefix's server and its desktop program end while their X server still runs.
        GameProcess wineServer;
        int code;
        if (wineServer.start(std::vector<std::string>{"wineserver", "-k"}, workDir, "/dev/null")) {
            wineServer.waitExit(30000, &code);
        }
        if (wineServer.start(std::vector<std::string>{"wineserver", "-w"}, workDir, "/dev/null")) {
            wineServer.waitExit(30000, &code);
        }
        exitWatcher.kill();
    }
    x.close();
    if (windowManager > 0) {
        kill(windowManager, SIGTERM);
        int status;
        while (waitpid(windowManager, &status, 0) < 0 && errno == EINTR) {}
        windowManager = -1;
    }
    xvfb.stop();
    xorg.stop();
    removeFolder(workDir);
}

void GameSession::startDisplay(int width, int height)
{
    ASSERT_TRUE(xvfb.start(width, height, 24)) << xvfb.error();
    ASSERT_TRUE(x.open()) << "cannot reach the X server " << xvfb.display() << " or no XTest";
}

void GameSession::startModeDisplay(const std::string& config)
{
    if (!xorg.start(config)) {
        if (xorg.unavailable()) GTEST_SKIP() << xorg.error();
        FAIL() << xorg.error();
    }
    ASSERT_TRUE(x.open()) << "cannot reach the X server " << xorg.display() << " or no XTest";
}

std::string GameSession::displayMode()
{
    int width = 0, height = 0;
    if (!outputMode(x.display(), &width, &height)) return "none";
    return std::to_string(width) + "x" + std::to_string(height);
}

bool GameSession::waitForDisplayMode(const std::string& mode, int timeoutMs)
{
    return waitFor([&] { return displayMode() == mode; }, timeoutMs);
}

void GameSession::startWindowManager()
{
    std::string log = outDir + "/openbox.log";
    windowManager = fork();
    ASSERT_GE(windowManager, 0);
    if (windowManager == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(x.waitForWindowManager(20000)) << "openbox did not start (see " << log << ")";
}

void GameSession::seedScoreFile(const std::string& content)
{
    ASSERT_TRUE(writeFile(scorePath(), content));
}

void GameSession::launch(const std::string& label)
{
    std::vector<std::string> command{SPHERE_SNAKE_EXE};
    if (playedUnderWine()) command.insert(command.begin(), "wine");
    exitWatcher.kill();
    exitWatched = false;
    std::remove((workDir + "/" + wineExitFile).c_str());
    ASSERT_TRUE(game.start(command, workDir, outDir + "/" + label + ".log"))
        << "cannot start " << SPHERE_SNAKE_EXE;
}

void GameSession::launchWindowed(Shot* menu, const std::string& label)
{
    ASSERT_NO_FATAL_FAILURE(launch(label));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(false));
    ASSERT_NE(waitForGameWindow(), 0u);
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu", menu))
        << "the skill menu did not show";
}

void GameSession::acknowledgeBox(const std::string& title)
{
    XWindow box = 0;
    ASSERT_TRUE(waitFor([&] { return (box = x.findWindow(title)) != 0; }, 20000))
        << "no message box titled \"" << title << "\"";
    Shot picture;
    if (x.screenshot(box, &picture)) save(picture, "box");
    // A key pressed before the box listens is lost: press again while the box stays up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        x.focus(box);
        x.tapKey(XK_Return, 60);
        if (waitFor([&] { return x.findWindow(title) == 0; }, 1500)) return;
    }
    FAIL() << "the message box \"" << title << "\" did not close on Return";
}

void GameSession::answerStartQuestion(bool fullScreen)
{
    const std::string title = "Start FullScreen?";
    // Under Wine the Yes/No box answers No with its 'n' key (Wine takes Escape as Cancel, which
    // the game does not count as No); the stand-in's box answers No with Escape.
    const XKey noKey = playedUnderWine() ? XK_n : XK_Escape;
    XWindow box = 0;
    ASSERT_TRUE(waitFor([&] { return (box = x.findWindow(title)) != 0; }, 20000))
        << "no start-up question (see " << outDir << "/game.log)";
    Shot picture;
    if (x.screenshot(box, &picture)) save(picture, "question");
    for (int attempt = 0; attempt < 4; ++attempt) {
        x.focus(box);
        x.tapKey(fullScreen ? XK_Return : noKey, 60);
        if (waitFor([&] { return x.findWindow(title) == 0; }, 1500)) return;
    }
    FAIL() << "the start-up question did not close";
}

XWindow GameSession::waitForGameWindow(int timeoutMs, XWindow other)
{
    XWindow found = 0;
    bool seen = waitFor(
        [&] {
            for (XWindow w : x.windowsTitled("Sphere Snake")) {
                if (w != other) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    EXPECT_TRUE(seen) << "no game window (see " << outDir << "/game.log)";
    gameWindow = seen ? found : 0;
    if (gameWindow != 0) {
        // Wine maps the client area's own window a moment after the frame.
        EXPECT_TRUE(waitFor([&] { return clientArea() != 0; }, timeoutMs))
            << "the game window shows no client area";
    }
#ifdef SNAKE_WINDOWS_TOOLS
    if (gameWindow != 0 && !exitWatched) {
        // The game goes on once the watcher holds its process (or it takes too long).
        const std::string log = outDir + "/exit-watcher.log";
        std::string said;
        exitWatched = exitWatcher.start(
            std::vector<std::string>{"wine", SNAKE_WINDOWS_TOOLS "/PostToGame.exe", "wait",
                                     wineExitFile},
            workDir, log);
        bool holding =
            exitWatched &&
            waitFor(
                [&] { return readFile(log, &said) && said.find("watching") != std::string::npos; },
                10000, 50);
        // Without it the exit code comes from Wine's process alone (see exitCodeOf).
        if (!holding) {
            std::fprintf(stderr, "note: the exit watcher does not hold the game (see %s)\n",
                         log.c_str());
        }
    }
#endif
    if (gameWindow != 0) x.focus(gameWindow);
    return gameWindow;
}

XWindow GameSession::clientArea()
{
    if (!playedUnderWine()) return gameWindow;
    XWindow child = x.largestViewableChild(gameWindow);
    WindowGeometry place;
    return child != 0 && x.geometry(child, &place) && place.width > 1 && place.height > 1 ? child
                                                                                          : 0;
}

bool GameSession::fullScreenWindow()
{
    if (!playedUnderWine()) return x.hasState(gameWindow, "_NET_WM_STATE_ABOVE");
    WindowGeometry whole, client;
    return x.geometry(gameWindow, &whole) && x.geometry(clientArea(), &client) &&
           whole.width == client.width && whole.height == client.height;
}

void GameSession::postToGame(const std::string& what)
{
#ifdef SNAKE_WINDOWS_TOOLS
    finishPostToGame();
    char name[48];
    std::snprintf(name, sizeof name, "/post-to-game-%02d.log", ++shotNumber);
    postLog = outDir + name;
    postWhat = what;
    postStarted =
        poster.start(std::vector<std::string>{"wine", SNAKE_WINDOWS_TOOLS "/PostToGame.exe", what},
                     workDir, postLog);
    EXPECT_TRUE(postStarted) << "cannot start PostToGame.exe";
#else
    ADD_FAILURE() << "no Windows programs in this layer: " << what;
#endif
}

void GameSession::finishPostToGame()
{
    if (!postStarted) return;
    postStarted = false;
    int code = -1;
    bool ended = poster.waitExit(30000, &code);
    EXPECT_TRUE(ended && code == 0)
        << "PostToGame.exe " << postWhat << " failed (see " << postLog << ")";
}

void GameSession::switchScreenMode()
{
    if (playedUnderWine()) {
        postToGame("switch");
    } else {
        x.sendSwitchScreenMode(gameWindow);
    }
}

void GameSession::minimiseGame()
{
    if (playedUnderWine()) {
        postToGame("minimise");
    } else {
        x.minimise(gameWindow);
    }
}

void GameSession::restoreGame()
{
    if (playedUnderWine()) {
        postToGame("restore");
    } else {
        x.restore(gameWindow);
    }
}

Projection GameSession::view()
{
    Projection projection;
    WindowGeometry where;
    if (x.geometry(clientArea(), &where) && where.width > 0 && where.height > 0) {
        projection.width = where.width;
        projection.height = where.height;
    }
    return projection;
}

void GameSession::save(const Shot& shot, const std::string& note)
{
    if (shot.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "%02d", ++shotNumber);
    std::string path = outDir + "/" + name + (note.empty() ? "" : "-" + note) + ".png";
    writePng(path, shot.width, shot.height, shot.rgb);
}

Shot GameSession::shoot(const std::string& note)
{
    Shot shot;
    x.screenshot(clientArea(), &shot);
    if (!note.empty()) save(shot, note);
    return shot;
}

bool GameSession::waitForShot(const std::function<bool(const Shot&)>& test, int timeoutMs,
                              const std::string& note, Shot* deciding)
{
    Shot last;
    bool met = waitFor(
        [&] {
            last = shoot();
            return !last.empty() && test(last);
        },
        timeoutMs);
    save(last, met ? note : note + "-timeout");
    if (deciding != nullptr) *deciding = last;
    return met;
}

bool GameSession::waitForScreen(GameScreen screen, int timeoutMs, const std::string& note,
                                Shot* deciding)
{
    GameScreen seen = GameScreen::Other;
    Shot last;
    bool met = waitForShot(
        [&](const Shot& s) {
            seen = readScreen(s, view());
            return seen == screen;
        },
        timeoutMs, note, &last);
    if (deciding != nullptr) *deciding = last;
    if (!met) {
        std::string lines = last.empty() ? "no picture" : describe(readHeadsUp(last, view()));
        std::fprintf(stderr, "waited for the %s, the last shot showed the %s (%s)\n",
                     screenName(screen), screenName(seen), lines.c_str());
    }
    return met;
}

bool GameSession::holdKeyUntil(XKey key, const std::function<bool(const Shot&)>& test,
                               int timeoutMs, const std::string& note, Shot* deciding)
{
    x.pressKey(key);
    bool met = waitForShot(test, timeoutMs, note, deciding);
    x.releaseKey(key);
    return met;
}

bool GameSession::holdKeyUntilScreen(XKey key, GameScreen screen, int timeoutMs,
                                     const std::string& note, Shot* deciding)
{
    return holdKeyUntil(
        key, [&](const Shot& s) { return readScreen(s, view()) == screen; }, timeoutMs, note,
        deciding);
}

int GameSession::holdKeyUntilExit(XKey key, int timeoutMs)
{
    x.pressKey(key);
    int code = -1;
    bool ended = game.waitExit(timeoutMs, &code);
    x.releaseKey(key);
    EXPECT_TRUE(ended) << "the game did not end within " << timeoutMs << " ms";
    return ended ? exitCodeOf(code) : -1;
}

int GameSession::waitForExit(int timeoutMs)
{
    int code = -1;
    bool ended = game.waitExit(timeoutMs, &code);
    EXPECT_TRUE(ended) << "the game did not end within " << timeoutMs << " ms";
    return ended ? exitCodeOf(code) : -1;
}

int GameSession::exitCodeOf(int ended)
{
    if (!playedUnderWine()) return ended;
    // Wine's process ends with the program's exit code, unless Wine's server has killed
    // (SIGKILL) the Linux process of a program that ended but lingered, as it may on a loaded
    // machine: then only Windows' own exit code, as the watcher read it, tells.
    bool killed = ended == 128 + SIGKILL;
    int watcherCode = -1;
    std::string text;
    int windowsCode = -1;
    bool told = exitWatched && exitWatcher.waitExit(killed ? 20000 : 5000, &watcherCode) &&
                watcherCode == 0 && readFile(workDir + "/" + wineExitFile, &text) &&
                std::sscanf(text.c_str(), "exit %d", &windowsCode) == 1;
    if (!told) {
        EXPECT_FALSE(killed) << "the game's process was killed, and the watcher did not tell "
                             << "its Windows exit code (see " << outDir << "/exit-watcher.log)";
        return ended;
    }
    EXPECT_TRUE(ended == windowsCode || killed)
        << "the process ended with " << ended << ", Windows says " << windowsCode;
    return windowsCode;
}
