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

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program this layer's scenarios play; defined once in each layer.
std::unique_ptr<GameTarget> scenarioTarget();

// The readings of the text, with the glyphs of the program being played.
LineReading readHudLine(const Shot& shot, const Projection& view, double y);
LineReading readBlockLine(const Shot& shot, const Projection& view, double y);
HeadsUp readHeadsUp(const Shot& shot, const Projection& view);
// Whether the block line at height y shows exactly `text` (also where a sphere covers part of
// it); the message says what the line reads otherwise.
::testing::AssertionResult blockLineIs(const Shot& shot, const Projection& view, double y,
                                       const std::string& text);
// The line end the program being played writes in "Highscore.hsc".
std::string scoreLineEnd();

// What a fresh game shows on its skill menu, read glyph by glyph and sphere by sphere: the
// heads-up values of a new game at Easy with no best score, the menu's lines, the head at the
// centre with its first segment below, an apple on the field and no bonus apple.
void expectFreshSkillMenu(const Shot& first, const Projection& v);
// The window covers the display's corner at (0, 0), 800 x 600, with no frame around it.
void expectFramelessAtCorner(XDriver& x, XWindow window);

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
    void launchWindowed(Shot* menu = nullptr, const std::string& label = "game");
    // The same full screen (the question answered Yes).
    void launchFullScreen(Shot* menu = nullptr, const std::string& label = "game");
    XWindow clientArea() { return player->clientArea(); }
    Projection view() { return player->view(); }
    bool fullScreenWindow() { return player->fullScreenWindow(); }
    // True when the system keeps a window's frame on the screen (Windows).
    bool keepsFrameOnScreen() { return target->keepsFrameOnScreen(); }
    void switchScreenMode() { player->switchScreenMode(); }
    void minimiseGame() { player->minimise(); }
    // Closes the game's window as the window manager's close button does.
    void closeGame() { player->close(); }
    void restoreGame() { player->restore(); }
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
    std::string scorePath() const { return player->scorePath(); }

    // A second player on the same display and in the same folders, for another program (the
    // Windows layer's Linux program beside the Windows one).
    std::unique_ptr<OutsidePlayer> playerFor(GameTarget& other)
    {
        return std::make_unique<OutsidePlayer>(other, x, workDir, outDir);
    }

    XServer server;
    XDriver x;
    std::unique_ptr<GameTarget> target;
    std::unique_ptr<OutsidePlayer> player;
    ChildProcess& game() { return player->process(); }
    XWindow gameWindow = 0;
    std::string workDir;
    std::string outDir;  // the scenario's pictures and logs, in the build folder

private:
    // Fails the scenario with what went wrong on the target's side.
    void reportProblems();
    ChildProcess windowManager;
};
