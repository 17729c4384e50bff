// SPDX-License-Identifier: MIT
// game_session.h: the test fixture of the end-to-end scenarios: a private X server, the real
// game started in a fresh working folder, the driver to answer and play it, and readings of
// its screen (where the spheres are, which overlay block shows) from screenshots alone.
// The same scenarios play the Linux program and, in the Windows layer (tests/windows), the
// Windows program under Wine: the few things another program does differently with each are
// the fixture's.
#pragma once

#include "dummy_xorg.h"
#include "game_process.h"
#include "glyph_reader.h"
#include "picture.h"
#include "x_driver.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Which screen the overlay shows, told by the rows of its blocks that carry ink.
enum class GameScreen { SkillMenu, Death, Pause, LevelDone, Running, Other };
const char* screenName(GameScreen screen);

// What one screenshot shows of the game.
struct SceneView {
    GameScreen screen = GameScreen::Other;
    bool hasHead = false;
    Cell head;
    bool hasApple = false;
    Cell apple;
    bool hasBonus = false;
    Cell bonus;
    std::vector<Cell> body;  // cells showing a red segment
};

// Where the overlay prints: the ink band of the heads-up line at playfield height y (its text
// starts at x = 5 on the text plane and runs to the window's edge), and of a block line at
// height y (starting at x = -6, as long as the longest block line).
Box hudRow(const Projection& view, double y);
Box blockRow(const Projection& view, double y);
// Boxes around everything coloured and the white head, to keep spheres out of ink counts.
std::vector<Box> sphereMasks(const ColourMap& map, const Projection& view);
// Text ink in a box, spheres left out.
int inkIn(const Shot& shot, const Projection& view, const Box& area);
// Text rows count as printed from this many ink pixels on.
constexpr int INK_PRESENT = 25;

GameScreen readScreen(const Shot& shot, const Projection& view);

// True when the game played is the Windows program under Wine.
bool playedUnderWine();
// The line end the game writes in "Highscore.hsc": CR LF on Windows.
std::string scoreLineEnd();

// The overlay's text, read back glyph by glyph with the game's own font: white ink, with the
// pixels around spheres marked as unknown (text over a sphere cannot be told from it).
InkImage textInk(const Shot& shot, const Projection& view);
// The heads-up line at height y (x = 5), and the block line at height y (x = -6).
LineReading readHudLine(const Shot& shot, const Projection& view, double y);
LineReading readBlockLine(const Shot& shot, const Projection& view, double y);
// Whether the block line at height y shows exactly `text` (also where a sphere covers part of
// it); the message says what the line reads otherwise.
::testing::AssertionResult blockLineIs(const Shot& shot, const Projection& view, double y,
                                       const std::string& text);

// The seven heads-up values as the screen shows them.
struct HeadsUp {
    bool ok = false;
    int fps = 0, points = 0, snakes = 0, level = 0, best = 0, applesLeft = 0, apples = 0;
    std::string lines[7];  // what each line reads
    std::string error;     // the first line that does not read as its label and a number
};
HeadsUp readHeadsUp(const Shot& shot, const Projection& view);
// The lines as read, for failure messages: "FPS: 60 | Points: 10 | ...".
std::string describe(const HeadsUp& hud);
SceneView readScene(const Shot& shot, const Projection& view);

class GameSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a private X server of that size and connects the driver to it.
    void startDisplay(int width, int height);
    // Starts a private dummy Xorg from a config of tests/support/xorg, whose display mode can
    // change, and connects the driver to it; skips the test where this user may not run Xorg.
    void startModeDisplay(const std::string& config);
    // The mode the display runs now, as "WxH" ("none" when XRandR shows no active output).
    std::string displayMode();
    // Waits until the display runs `mode` ("800x600"); false when it does not within timeoutMs.
    bool waitForDisplayMode(const std::string& mode, int timeoutMs = 10000);
    // Starts openbox on the display and waits until it manages windows.
    void startWindowManager();
    // Writes "Highscore.hsc" in the working folder before the game starts.
    void seedScoreFile(const std::string& content);
    // Starts the game in the working folder, its output in the scenario's log `label`.log.
    void launch(const std::string& label = "game");
    // Waits for the start-up question and answers it with Return (Yes) or No (Escape on the
    // stand-in, the box's n key under Wine).
    void answerStartQuestion(bool fullScreen);
    // Waits for a message box titled `title` and presses Return on it.
    void acknowledgeBox(const std::string& title);
    // Waits until the game window (caption "Sphere Snake") is viewable and focuses it; also
    // after a re-creation. `other` is a window to ignore (the one just closed).
    XWindow waitForGameWindow(int timeoutMs = 20000, XWindow other = 0);
    // The window's client area, which the game draws into, as it is now: on Linux the game
    // window itself; under Wine the child of gameWindow inside the frame Wine draws (Wine
    // replaces it when the game sets up OpenGL, and shrinks it to a pixel while the window is
    // minimised: 0 then).
    XWindow clientArea();
    // The projection of the game window as it is now.
    Projection view();
    // True when the game window is the full-screen one: a top-most window on Linux; under Wine
    // (no window manager), a window with no frame around its client area.
    bool fullScreenWindow();

    // What another program does to the game's window: asks it to switch the screen mode
    // (WM_USER + 1), minimises it and brings it back. On Linux through X; under Wine a small
    // Windows program posts the messages to the window of class "OpenGL". None waits for the
    // game to act.
    void switchScreenMode();
    void minimiseGame();
    void restoreGame();

    // A screenshot of the game window (empty when it is not viewable), saved when `note` is given.
    Shot shoot(const std::string& note = "");
    void save(const Shot& shot, const std::string& note);
    // Takes shots until `test` holds, or timeoutMs pass; the deciding shot is saved as `note`.
    bool waitForShot(const std::function<bool(const Shot&)>& test, int timeoutMs,
                     const std::string& note, Shot* deciding = nullptr);
    // Starts the game windowed (the question answered No) and waits for the skill menu of the
    // first frames; the deciding shot in `menu`.
    void launchWindowed(Shot* menu = nullptr, const std::string& label = "game");
    // Waits until the overlay shows `screen`.
    bool waitForScreen(GameScreen screen, int timeoutMs, const std::string& note,
                       Shot* deciding = nullptr);
    // Holds a key down until `test` holds for a shot, then lets it go. The game reads keys by
    // level once per frame, so a key must stay down while a frame runs; a slow frame can
    // take longer than any short tap.
    bool holdKeyUntil(XKey key, const std::function<bool(const Shot&)>& test, int timeoutMs,
                      const std::string& note, Shot* deciding = nullptr);
    bool holdKeyUntilScreen(XKey key, GameScreen screen, int timeoutMs, const std::string& note,
                            Shot* deciding = nullptr);
    // Holds a key down until the game ends; its exit code, or fails the test.
    int holdKeyUntilExit(XKey key, int timeoutMs = 10000);
    // Waits for the game to end; the exit code, or fails the test.
    int waitForExit(int timeoutMs = 10000);

    std::string scorePath() const { return workDir + "/Highscore.hsc"; }

    XvfbServer xvfb;
    DummyXorgServer xorg;
    XDriver x;
    GameProcess game;
    XWindow gameWindow = 0;
    std::string workDir;
    std::string outDir;  // the scenario's shots and log, in the build folder

private:
    // Under Wine: starts PostToGame.exe with `what` (switch, minimise, restore) and goes on at
    // once, as a message sent over X would; finishPostToGame waits for it and checks that it
    // posted the message (it is called before the next one and at the end).
    void postToGame(const std::string& what);
    void finishPostToGame();
    GameProcess poster;
    bool postStarted = false;
    std::string postWhat, postLog;
    // The exit code of the game that ended with the code `ended` seen by this process. Under
    // Wine, where Wine's server may kill the lingering Linux process of a program that has
    // ended, the one Windows gives, as a watcher program (PostToGame.exe wait) reads it.
    int exitCodeOf(int ended);

    // Under Wine: waits for the game's process, from its first window on, for its exit code.
    GameProcess exitWatcher;
    bool exitWatched = false;

    pid_t windowManager = -1;
    int shotNumber = 0;
};
