// SPDX-License-Identifier: MIT
// game_session.h: the fixture of the end-to-end scenarios: a fresh private X server, working
// folder and output folder for each scenario, and the outside player that plays the program of
// the layer's target (scenario_target.cpp: the Linux program in tests/e2e, the Windows program
// under Wine in tests/windows). The scenarios hold only steps and expectations; what differs
// between the two programs is the target's, never a scenario's.
#pragma once

#include "files.h"
#include "game_screen.h"
#include "outside_player.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program this layer's scenarios play; defined once in each layer.
std::unique_ptr<GameTarget> scenarioTarget();

class GameSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a private Xvfb of that size and connects the driver to it.
    void startDisplay(int width, int height);
    // Starts a private dummy Xorg from a config of tests/support/display/xorg, whose display
    // mode can change, and connects the driver to it; skips the test where this user may not
    // run Xorg.
    void startModeDisplay(const std::string& config);
    // Starts GNOME's compositor (mutter headless) with a 1024 x 768 virtual monitor and connects
    // the driver to its XWayland; skips the test where mutter cannot run here.
    void startGnome();
    // The mode the display runs now, as "WxH" ("none" when XRandR shows no active output).
    std::string displayMode();
    // Waits until the display runs `mode` ("800x600"); false when it does not within timeoutMs.
    bool waitForDisplayMode(const std::string& mode, int timeoutMs = 10000);
    // The monitors that run a mode, as XRandR shows them now.
    std::vector<Monitor> displayMonitors();
    // Runs xrandr with these arguments on the display, as a player arranges monitors; fails the
    // scenario where it fails.
    void xrandr(const std::vector<std::string>& arguments);
    // Stops the X server (SIGSTOP), as a server that no longer answers, and lets it go on
    // again; nothing may ask the display anything in between.
    void stopDisplay();
    void continueDisplay();
    // Starts openbox on the display and waits until it manages windows.
    void startWindowManager();

    // The player's steps, failing the scenario where one fails.
    void seedScoreFile(const std::string& content);
    void launch(const std::string& label = "game");
    // Starts the game with options after its name (--record FILE, --replay FILE).
    void launchWith(const std::vector<std::string>& arguments, const std::string& label);
    // Runs the game with options to its end without playing it (--replay FILE --fast, --help):
    // its exit code, what it wrote in *output.
    int runToEnd(const std::vector<std::string>& arguments, const std::string& label,
                 std::string* output, int timeoutMs = 30000);
    // What the game started with `label` has written on its standard output and error.
    std::string gameOutput(const std::string& label) { return player->output(label); }
    // Writes a game that a bot played on the rules alone as a journal in the working folder
    // (journal_writer: "death", "level", "bonus", "cap", "switch", "level3"); what the bot's
    // game ended with ("points: 500" ...) in *summary.
    void writeScriptedJournal(const std::string& game, const std::string& file,
                              std::string* summary = nullptr);
    void answerStartQuestion(bool fullScreen);
    void acknowledgeBox(const std::string& title);
    XWindow waitForGameWindow(int timeoutMs = 20000, XWindow other = 0);
    // Starts the game windowed (the question answered No) and waits for the skill menu of the
    // first frames; the deciding picture in `menu`.
    void launchWindowed(Shot* menu = nullptr, const std::string& label = "game")
    {
        launchAnswering(false, menu, label);
    }
    // The same full screen (the question answered Yes).
    void launchFullScreen(Shot* menu = nullptr, const std::string& label = "game")
    {
        launchAnswering(true, menu, label);
    }
    XWindow clientArea() { return player->clientArea(); }
    Projection view() { return player->view(); }
    bool fullScreenWindow() { return player->fullScreenWindow(); }
    // What another program does to the game's window: the switch message, minimise, restore.
    // None waits for the game to act.
    void switchScreenMode() { player->switchScreenMode(); }
    void minimiseGame() { player->minimise(); }
    void restoreGame() { player->restore(); }
    // Gives the game window the keyboard focus, as a click on it would, and waits until it has
    // it; false when it does not get it within timeoutMs.
    bool focusGame(int timeoutMs = 5000);
    // Takes pictures until the game's window shows none (minimised, or gone); the last scene
    // that showed the head goes into *last. False when it still shows after timeoutMs.
    bool waitUntilHidden(const Projection& v, SceneView* last, int timeoutMs = 10000);
    // The hidden game stands still: its loop goes quiet once the minimise has reached it
    // (awaited), then takes almost no processor time over `seconds` (a running loop takes a
    // whole processor).
    void expectIdleWhileHidden(double seconds = 2.5);
    // Restores the minimised game, awaits its client area and focuses it, and expects the
    // snake about where `before` saw it climbing (a step or two may come before the minimise
    // reached the game and after the restore; frames run while minimised would have taken it
    // ten cells and more, into the border), then climbing on.
    void expectRestoredWhereItStood(const Projection& v, const SceneView& before);
    // Closes the game window as a window manager's close button does and waits for the game to
    // end: its exit code, or fails the scenario.
    int closeGame(int timeoutMs = 10000);

    // --- The window as the display shows it
    // The place and size of the game window's own area, of its client area, and of the
    // outermost window around it (a window manager's frame); a failure where it cannot be read.
    WindowGeometry windowGeometry();
    WindowGeometry clientGeometry();
    WindowGeometry frameGeometry();
    // True while the client area is viewable (not minimised, not gone).
    bool clientAreaShown();
    // True while the window exists, viewable or not.
    bool windowExists(XWindow window);
    // True while a message box titled "Error" shows.
    bool errorBoxShown();
    // The icon of that size the game window hands to X, ARGB values row by row; false when it
    // has none of that size.
    bool windowIcon(int size, std::vector<uint32_t>* argb);
    // The window covers the display's corner at (0, 0), 800 x 600, with no frame around it.
    void expectFramelessAtCorner();
    // On an 800 x 600 display: the window at the corner, its client area 800 x 600. Where the
    // system keeps a window's frame on the screen (Windows), a framed window on this screen
    // loses the height of its caption and frame.
    void expectAtCornerOf800x600Display(bool fullScreen);

    // --- Another program and the player's desktop
    // Opens a window of another program and makes it the active one (as Alt+Tab would); given
    // a place (left, top), the window is put there.
    XWindow openOtherWindow(const std::string& title, int left = -1, int top = -1);
    void closeOtherWindow(XWindow window);
    // The place and size of another program's window; a failure where it cannot be read.
    WindowGeometry otherWindowGeometry(XWindow window);
    // Gives another program's window the keyboard focus, as a click on it would.
    void focusOther(XWindow window);
    // The player sets the display's output mode, or the screen's size, through XRandR.
    bool setDisplayMode(int width, int height);
    bool setDisplaySize(int width, int height);

    // --- Keys: what the player's fingers do
    void pressKey(XKey key) { player->press(key); }
    void releaseKey(XKey key) { player->release(key); }
    void tapKey(XKey key, int holdMs = 40) { player->tap(key, holdMs); }

    // --- The screen
    Shot shoot(const std::string& note = "") { return player->shoot(note); }
    void save(const Shot& shot, const std::string& note) { player->save(shot, note); }
    bool waitForShot(const std::function<bool(const Shot&)>& test, int timeoutMs,
                     const std::string& note, Shot* deciding = nullptr)
    {
        return player->waitForShot(test, timeoutMs, note, deciding);
    }
    bool waitForScreen(GameScreen screen, int timeoutMs, const std::string& note,
                       Shot* deciding = nullptr)
    {
        return player->waitForScreen(screen, timeoutMs, note, deciding);
    }
    bool holdKeyUntil(XKey key, const std::function<bool(const Shot&)>& test, int timeoutMs,
                      const std::string& note, Shot* deciding = nullptr)
    {
        return player->holdKeyUntil(key, test, timeoutMs, note, deciding);
    }
    bool holdKeyUntilScreen(XKey key, GameScreen screen, int timeoutMs, const std::string& note,
                            Shot* deciding = nullptr)
    {
        return player->holdKeyUntilScreen(key, screen, timeoutMs, note, deciding);
    }
    // Holds a key down until the game ends; its exit code, or fails the test.
    int holdKeyUntilExit(XKey key, int timeoutMs = 10000);
    // Waits for the game to end; the exit code, or fails the test.
    int waitForExit(int timeoutMs = 10000);

    // Waits for a picture of a frame the game has drawn (showsDrawnFrame, read as drawn for
    // 800 x 600 where the client area is smaller); the deciding one saved as `note`.
    bool waitForDrawnFrame(int timeoutMs, const std::string& note, Shot* deciding = nullptr);

    // --- The text, read with the glyphs of the program being played
    LineReading readHudLine(const Shot& shot, const Projection& view, double y)
    {
        return player->readHudLine(shot, view, y);
    }
    LineReading readBlockLine(const Shot& shot, const Projection& view, double y)
    {
        return player->readBlockLine(shot, view, y);
    }
    HeadsUp readHeadsUp(const Shot& shot, const Projection& view)
    {
        return player->readHeadsUp(shot, view);
    }
    // Whether the block line at height y shows exactly `text` (also where a sphere covers part
    // of it); the message says what the line reads otherwise.
    ::testing::AssertionResult blockLineIs(const Shot& shot, const Projection& view, double y,
                                           const std::string& text);
    // What a fresh game shows on its skill menu, read glyph by glyph and sphere by sphere: the
    // heads-up values of a new game at Easy with no best score, the menu's lines, the head at
    // the centre with its first segment below, an apple on the field and no bonus apple.
    void expectFreshSkillMenu(const Shot& first, const Projection& v);

    // --- The score file
    std::string scorePath() const { return player->scorePath(); }
    // The line end the program being played writes in "Highscore.hsc".
    std::string scoreLineEnd() const { return player->scoreLineEnd(); }

    // For a scenario that plays two programs (the Windows layer's Linux program beside the
    // Windows one): the player of this layer's program, and a second one on the same display and
    // in the same folders for the other program.
    OutsidePlayer& layerPlayer() { return *player; }
    std::unique_ptr<OutsidePlayer> playerFor(GameTarget& other)
    {
        return std::make_unique<OutsidePlayer>(other, x, workDir, outDir);
    }

    ChildProcess& game() { return player->process(); }
    XWindow gameWindow = 0;
    std::string workDir;
    std::string outDir;  // the scenario's pictures and logs, in the build folder

private:
    // Fails the scenario with what went wrong on the target's side.
    void reportProblems();
    // Starts the game, answers the question (Yes: full screen) and waits for the skill menu.
    void launchAnswering(bool fullScreen, Shot* menu, const std::string& label);

    // The driver belongs to the player: a scenario reaches the game only through the steps
    // above, which both programs answer.
    XServer server;
    XDriver x;
    std::unique_ptr<GameTarget> target;
    std::unique_ptr<OutsidePlayer> player;
    ChildProcess windowManager;
};
