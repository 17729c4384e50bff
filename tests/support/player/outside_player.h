// SPDX-License-Identifier: MIT
// outside_player.h: plays the real program from outside, as a player at the keyboard would, on
// the X display the driver is connected to: starts it in a working folder (with or without a
// score file), answers its start-up question, finds its window and client area, presses,
// holds and taps keys, takes pictures, reads its text and awaits its screens, posts it the
// screen-mode switch message, minimises and restores it, closes or ends it, and reads its exit
// code and its score file.
//
// One contract, two targets (game_target.h): the Linux program and the Windows program under
// Wine. A scenario written against OutsidePlayer plays both unchanged.
//
//   XServer server;   server.startXvfb(1024, 768);
//   XDriver x;        x.open();
//   LinuxTarget linux(SPHERE_SNAKE_EXE);
//   OutsidePlayer player(linux, x, workDir, outDir);
//   player.start();
//   player.answerStartQuestion(false);
//   player.waitForGameWindow();
//   player.waitForScreen(GameScreen::SkillMenu, 15000, "menu");
//   player.close();
//   int code;  player.waitForExit(10000, &code);
//
// Nothing waits a fixed time: every wait awaits what the player would see, within a limit.
// What goes wrong is said in error() (the last failed call) and problems() (the target's).
#pragma once

#include "game_screen.h"
#include "game_target.h"
#include "process.h"
#include "x_driver.h"

#include <functional>
#include <string>

class OutsidePlayer {
public:
    // Plays `target` on the display of `x`; the game runs in workDir, its log and the pictures
    // saved with a note go to outDir ("" keeps none).
    OutsidePlayer(GameTarget& target, XDriver& x, std::string workDir, std::string outDir = "");
    ~OutsidePlayer();
    OutsidePlayer(const OutsidePlayer&) = delete;
    OutsidePlayer& operator=(const OutsidePlayer&) = delete;

    ChildProcess& process() { return game_; }
    // The game's resident memory (VmRSS) in kB, -1 when unknown.
    long residentKb() const { return game_.residentKb(); }
    // Waits until the game's loop goes quiet: no processor time over a tenth of a second (as
    // when it waits for messages while minimised).
    bool waitUntilIdle(int timeoutMs);
    const std::string& workDir() const { return workDir_; }
    // Why the last call that returned false or 0 failed.
    const std::string& error() const { return error_; }
    // What went wrong on the target's side (a message not posted, an exit code not told).
    std::vector<std::string> problems() { return target_.takeProblems(); }

    // --- The program
    // Writes "Highscore.hsc" in the working folder before the game starts.
    bool seedScoreFile(const std::string& content);
    std::string scorePath() const { return workDir_ + "/Highscore.hsc"; }
    // The score file's content; false when there is none.
    bool readScoreFile(std::string* content) const;
    // The line end the game writes in the score file.
    std::string scoreLineEnd() const { return target_.scoreLineEnd(); }
    // Starts the game, its output in outDir/`label`.log (or nowhere without outDir), with
    // `arguments` after the program's name (options such as --record FILE).
    bool start(const std::string& label = "game", const std::vector<std::string>& arguments = {});
    // What the game started with `label` wrote on its standard output and error so far, line
    // ends as written ("" without outDir).
    std::string output(const std::string& label) const;
    bool running() { return game_.running(); }
    // Waits for the game to end: its exit code (as its system tells it) in *code.
    bool waitForExit(int timeoutMs, int* code);
    // Ends the game at once (SIGKILL) if it still runs.
    void end() { game_.kill(); }

    // --- Boxes and windows
    // Waits for the start-up question and answers it: Yes with Return, No with the target's key;
    // *pressedAt (nowSeconds()) is when the key that closed it went down.
    bool answerStartQuestion(bool fullScreen, int timeoutMs = 20000, double* pressedAt = nullptr);
    // Waits for a message box titled `title` and presses Return on it.
    bool acknowledgeBox(const std::string& title, int timeoutMs = 20000);
    // Waits until the game window (caption "Sphere Snake") shows a client area and focuses it;
    // also after a re-creation: `other` is a window to ignore (the one just closed).
    // Looks every pollMs.
    XWindow waitForGameWindow(int timeoutMs = 20000, XWindow other = 0, int pollMs = 20);
    XWindow gameWindow() const { return gameWindow_; }
    // Plays the game window `window` (a program started by someone else: a script's).
    void useGameWindow(XWindow window) { gameWindow_ = window; }
    // The game window as it is now, without waiting: a new one after a screen-mode switch is
    // taken up; 0 while none shows.
    XWindow followGameWindow();
    // Waits for a viewable window of any program titled `title`; 0 when none shows.
    XWindow waitForWindow(const std::string& title, int timeoutMs, int pollMs = 50);
    // Presses Return on a message box titled `title` if one shows now; true when one did.
    bool answerBoxIfShown(const std::string& title);
    // The place and size of the game window's own area, of its client area, and of the
    // outermost window around it (a window manager's frame); false when it cannot be read.
    bool windowGeometry(WindowGeometry* out) { return x_.geometry(gameWindow_, out); }
    bool clientGeometry(WindowGeometry* out) { return x_.geometry(clientArea(), out); }
    bool frameGeometry(WindowGeometry* out) { return x_.frameGeometry(gameWindow_, out); }
    // True while a window exists, viewable or not (the game's windows come and go).
    bool windowExists(XWindow window) { return x_.exists(window); }
    // True while a viewable window titled `title` shows (a message box: "Error").
    bool windowShown(const std::string& title) { return x_.findWindow(title) != 0; }
    // The icon of that size the game window hands to X, ARGB values row by row.
    bool windowIcon(int size, std::vector<uint32_t>* argb)
    {
        return x_.icon(gameWindow_, size, argb);
    }
    // A window of another program, made the active one (as Alt+Tab would), and its end; given
    // a place (left, top), it is put there, else where the window manager puts it.
    XWindow openOtherWindow(const std::string& title, int left = -1, int top = -1)
    {
        return x_.openOtherWindow(title, left, top);
    }
    void closeOtherWindow(XWindow window) { x_.closeWindow(window); }
    // The place and size of another program's window; false when it cannot be read.
    bool otherWindowGeometry(XWindow window, WindowGeometry* out)
    {
        return x_.geometry(window, out);
    }
    // Gives another program's window the keyboard focus, as a click on it would.
    void focusOther(XWindow window) { x_.focus(window); }
    // The game window's class (WM_CLASS's second string), "" when it has none.
    std::string windowClass() { return x_.windowClass(gameWindow_); }
    // The window the game draws into, as it is now (0 when none is viewable).
    XWindow clientArea() { return target_.clientArea(x_, gameWindow_); }
    // The game's projection for its client area as it is now.
    Projection view();
    // True when the game window is the full-screen one.
    bool fullScreenWindow() { return target_.fullScreenWindow(x_, gameWindow_); }
    // Gives the game window the keyboard focus, as a click on it would.
    void focus() { x_.focus(gameWindow_); }
    // The same, then waits until the server reports the focus there.
    bool takeFocus(int timeoutMs);
    // What another program does: the switch message, minimise, restore. None waits.
    void switchScreenMode() { target_.switchScreenMode(x_, gameWindow_); }
    void minimise() { target_.minimise(x_, gameWindow_); }
    void restore() { target_.restore(x_, gameWindow_); }
    // The close button of a window manager.
    void close() { x_.closeAsWindowManager(gameWindow_); }
    // A client message of any type and format to the game window, its data l0, l1, l2: what
    // another program may send it over X, junk included.
    void sendMessage(const char* type, int format, long l0, long l1, long l2)
    {
        x_.sendMessage(gameWindow_, type, format, l0, l1, l2);
    }
    // Follows the game window's going (unmapped or destroyed) from now on: windowGone reads
    // what came, waiting up to waitMs, and stays true once it went.
    void watchWindowGoing();
    bool windowGone(int waitMs);

    // --- Keys
    void press(XKey key) { x_.pressKey(key); }
    void release(XKey key) { x_.releaseKey(key); }
    void tap(XKey key, int holdMs = 40) { x_.tapKey(key, holdMs); }
    // How long the keys that answer a box are held (60 ms unless set).
    void setAnswerHold(int ms) { answerHoldMs_ = ms; }
    // Holds a key down until `test` holds for a picture, then lets it go. The game reads keys by
    // level once per frame, so a key must stay down while a frame runs; a slow frame can take
    // longer than any short tap.
    bool holdKeyUntil(XKey key, const std::function<bool(const Shot&)>& test, int timeoutMs,
                      const std::string& note, Shot* deciding = nullptr);
    bool holdKeyUntilScreen(XKey key, GameScreen screen, int timeoutMs, const std::string& note,
                            Shot* deciding = nullptr);
    // Holds a key down until the game ends; its exit code in *code.
    bool holdKeyUntilExit(XKey key, int timeoutMs, int* code);

    // --- The screen
    // A picture of the client area (empty when it is not viewable), saved when `note` is given.
    Shot shoot(const std::string& note = "");
    void save(const Shot& shot, const std::string& note);
    // Takes pictures until `test` holds, or timeoutMs pass; the deciding one is saved as `note`
    // (none without a note).
    bool waitForShot(const std::function<bool(const Shot&)>& test, int timeoutMs,
                     const std::string& note, Shot* deciding = nullptr);
    // Waits until the client area shows a frame the game has drawn (showsDrawnFrame), reading
    // one row every pollMs.
    bool waitForDrawnFrame(int timeoutMs, int pollMs = 1);
    // Holds a key down until the game window goes (the game ends), then lets it go.
    bool holdKeyUntilGone(XKey key, int timeoutMs);
    // Waits until the overlay shows `screen`.
    bool waitForScreen(GameScreen screen, int timeoutMs, const std::string& note,
                       Shot* deciding = nullptr);
    // The text, read with the glyphs the target's program prints with.
    const GlyphSet& glyphs() { return target_.glyphs(); }
    HeadsUp readHeadsUp(const Shot& shot, const Projection& view);
    LineReading readHudLine(const Shot& shot, const Projection& view, double y);
    LineReading readBlockLine(const Shot& shot, const Projection& view, double y);
    bool blockLineShows(const Shot& shot, const Projection& view, double y, const std::string& text,
                        LineReading* reading);
    // A text as the target's glyphs print it (Wine's space may print as nothing).
    std::string asPrinted(const std::string& text) { return ::asPrinted(glyphs(), text); }

private:
    bool answerBox(const std::string& title, XKey key, int timeoutMs, const std::string& note,
                   double* pressedAt = nullptr);
    bool fail(const std::string& why);

    GameTarget& target_;
    XDriver& x_;
    std::string workDir_, outDir_;
    ChildProcess game_;
    XWindow gameWindow_ = 0;
    int pictureNumber_ = 0;
    int answerHoldMs_ = 60;
    bool watchingGoing_ = false, gone_ = false;
    std::string error_;
};
