// SPDX-License-Identifier: MIT
// outside_player.cpp: the steps of playing the real program from outside, the same for both
// targets.
#include "outside_player.h"

#include "clock.h"
#include "files.h"
#include "png_writer.h"

#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The caption the game window carries; waitForGameWindow and followGameWindow find the game window
// by it, so a second window with this caption, such as the one just closed, must be passed as
// `other`.
const char gameCaption[] = "Sphere Snake";
// The title of the start-up Yes/No box that answerStartQuestion waits for and answers.
const char questionTitle[] = "Start FullScreen?";

}  // namespace

OutsidePlayer::OutsidePlayer(GameTarget& target, XDriver& x, std::string workDir,
                             std::string outDir)
    : target_(target), x_(x), workDir_(std::move(workDir)), outDir_(std::move(outDir))
{
}

OutsidePlayer::~OutsidePlayer()
{
    // Killing on destruction keeps a game from going on running on the display after the player
    // that started it is gone.
    game_.kill();
}

bool OutsidePlayer::fail(const std::string& why)
{
    // The reason stays in error_ until the next failure, since successful calls never clear it.
    error_ = why;
    return false;
}

bool OutsidePlayer::seedScoreFile(const std::string& content)
{
    // Callers write `ok || fail(...)`: a success short-circuits and keeps error_, while a failure
    // records the path and still returns false.
    return writeFile(scorePath(), content) || fail("cannot write " + scorePath());
}

bool OutsidePlayer::readScoreFile(std::string* content) const
{
    return readFile(scorePath(), content);
}

bool OutsidePlayer::start(const std::string& label, const std::vector<std::string>& arguments)
{
    // Resetting the window and the going-watch keeps a second start in the same player from
    // following the previous game's window.
    gameWindow_ = 0;
    watchingGoing_ = gone_ = false;
    target_.starting(workDir_, outDir_);
    // Without outDir the output goes to /dev/null, and output() then returns "" for any label.
    const std::string log = outDir_.empty() ? "/dev/null" : outDir_ + "/" + label + ".log";
    std::vector<std::string> command = target_.command();
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!game_.start(command, workDir_, log)) {
        // Names the program by the last word of the target's own command, taken again because
        // `command` now ends with the arguments.
        return fail("cannot start " + target_.command().back());
    }
    return true;
}

std::string OutsidePlayer::output(const std::string& label) const
{
    if (outDir_.empty()) return "";
    // Read in binary so the line ends stay as the game wrote them.
    std::ifstream in(outDir_ + "/" + label + ".log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool OutsidePlayer::waitForExit(int timeoutMs, int* code)
{
    // On a timeout *code is left untouched; on an exit the target turns the process's ending into
    // the code its system tells.
    int ended = -1;
    if (!game_.waitExit(timeoutMs, &ended)) {
        return fail("the game did not end within " + std::to_string(timeoutMs) + " ms");
    }
    *code = target_.exitCode(ended);
    return true;
}

bool OutsidePlayer::answerBox(const std::string& title, XKey key, int timeoutMs,
                              const std::string& note, double* pressedAt)
{
    XWindow box = 0;
    // `box` is set inside the predicate, so after success it holds the window found by the last
    // poll.
    if (!waitFor([&] { return (box = x_.findWindow(title)) != 0; }, timeoutMs)) {
        return fail("no message box titled \"" + title + "\" (see " + outDir_ + ")");
    }
    Shot picture;
    // A failed picture does not fail the answer; the picture only goes into outDir.
    if (x_.screenshot(box, &picture)) save(picture, note);
    // A key pressed before the box listens is lost: press again while the box stays up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        x_.focus(box);
        if (pressedAt != nullptr) *pressedAt = nowSeconds();
        x_.tapKey(key, answerHoldMs_);
        if (waitFor([&] { return x_.findWindow(title) == 0; }, 1500)) return true;
    }
    return fail("the message box \"" + title + "\" did not close");
}

bool OutsidePlayer::answerStartQuestion(bool fullScreen, int timeoutMs, double* pressedAt)
{
    // Return answers Yes on both targets; only the No key differs by target.
    return answerBox(questionTitle, fullScreen ? XK_Return : target_.noKey(), timeoutMs, "question",
                     pressedAt);
}

bool OutsidePlayer::acknowledgeBox(const std::string& title, int timeoutMs)
{
    return answerBox(title, XK_Return, timeoutMs, "box");
}

bool OutsidePlayer::waitUntilIdle(int timeoutMs)
{
    // A negative reading means the ticks cannot be read: the call then fails at once, without
    // waiting.
    long previous = game_.cpuTicks();
    // Each poll, every 100 ms, compares the ticks with the reading before it (the first with this
    // one), so quiet means one whole poll interval with no processor time used.
    const bool idle = previous >= 0 && waitFor(
                                           [&] {
                                               const long now = game_.cpuTicks();
                                               const bool quiet = now == previous;
                                               previous = now;
                                               return quiet;
                                           },
                                           timeoutMs, 100);
    return idle ||
           fail("the game's loop did not go quiet within " + std::to_string(timeoutMs) + " ms");
}

XWindow OutsidePlayer::waitForGameWindow(int timeoutMs, XWindow other, int pollMs)
{
    XWindow found = 0;
    bool seen = waitFor(
        [&] {
            for (XWindow w : x_.windowsTitled(gameCaption)) {
                // The first titled window other than `other` wins, so after a re-creation the
                // closing window is passed over while it still shows.
                if (w != other) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, pollMs);
    // On failure gameWindow_ becomes 0, so later calls do not act on a stale window.
    gameWindow_ = seen ? found : 0;
    if (!seen) {
        fail("no game window (see " + outDir_ + ")");
        return 0;
    }
    // Wine maps the client area's own window a moment after the frame.
    if (!waitFor([&] { return clientArea() != 0; }, timeoutMs, pollMs)) {
        fail("the game window shows no client area");
        return 0;
    }
    // The target's hook runs once the window shows and before focusing, each time a window is
    // found.
    target_.windowShown();
    focus();
    return gameWindow_;
}

XWindow OutsidePlayer::followGameWindow()
{
    const XWindow current = x_.findWindow(gameCaption);
    // The last known window is kept while none shows, though 0 is returned.
    if (current != 0) gameWindow_ = current;
    return current;
}

XWindow OutsidePlayer::waitForWindow(const std::string& title, int timeoutMs, int pollMs)
{
    XWindow found = 0;
    if (!waitFor([&] { return (found = x_.findWindow(title)) != 0; }, timeoutMs, pollMs)) {
        fail("no window titled \"" + title + "\" within " + std::to_string(timeoutMs) + " ms");
    }
    return found;
}

bool OutsidePlayer::answerBoxIfShown(const std::string& title)
{
    const XWindow box = x_.findWindow(title);
    if (box == 0) return false;
    x_.focus(box);
    // Unlike answerBox this neither waits nor retries: one tap of Return with no hold.
    x_.tapKey(XK_Return, 0);
    return true;
}

bool OutsidePlayer::takeFocus(int timeoutMs)
{
    focus();
    // Polls the server's input focus every 10 ms until it is the game window.
    return waitFor([&] { return x_.inputFocus() == gameWindow_; }, timeoutMs, 10) ||
           fail("the game window did not take the focus");
}

void OutsidePlayer::watchWindowGoing()
{
    x_.watchGoing(gameWindow_);
    watchingGoing_ = true;
    gone_ = false;
}

bool OutsidePlayer::windowGone(int waitMs)
{
    // Once gone_ is true the driver is not asked again; without watchWindowGoing this stays false
    // whatever happens.
    if (!gone_ && watchingGoing_) gone_ = x_.windowWent(gameWindow_, waitMs);
    return gone_;
}

bool OutsidePlayer::waitForDrawnFrame(int timeoutMs, int pollMs)
{
    // The client area and its projection are looked up again only when the row cannot be
    // read: a poll is one read of one row, quick enough for the start-up's timing.
    XWindow client = 0;
    Projection v;
    const bool drawn = waitFor(
        [&] {
            if (client == 0) {
                client = clientArea();
                if (client == 0) return false;
                v = view();
            }
            Shot row;
            // One row one pixel high, at drawnFrameRow(v); a failed read clears `client`, so the
            // next poll looks up the area and its projection again.
            if (!x_.screenshot(client, &row, drawnFrameRow(v), 1)) {
                client = 0;
                return false;
            }
            return showsDrawnFrame(row, v, drawnFrameRow(v));
        },
        timeoutMs, pollMs);
    return drawn ||
           fail("the game window drew no frame within " + std::to_string(timeoutMs) + " ms");
}

bool OutsidePlayer::holdKeyUntilGone(XKey key, int timeoutMs)
{
    // Starts the watch only when none runs, so a going already seen stays counted.
    if (!watchingGoing_) watchWindowGoing();
    x_.pressKey(key);
    // The existence check also ends the wait when the window is destroyed without the watch
    // reporting it.
    const bool gone = waitFor([&] { return windowGone(0) || !x_.exists(gameWindow_); }, timeoutMs);
    // The key is released whether or not the window went, so it never stays down for the next
    // step.
    x_.releaseKey(key);
    return gone || fail("the game window did not go within " + std::to_string(timeoutMs) + " ms");
}

Projection OutsidePlayer::view()
{
    Projection projection;
    WindowGeometry where;
    // With no readable geometry or a zero size, the projection keeps its default size.
    if (x_.geometry(clientArea(), &where) && where.width > 0 && where.height > 0) {
        projection.width = where.width;
        projection.height = where.height;
    }
    return projection;
}

bool OutsidePlayer::holdKeyUntil(XKey key, const std::function<bool(const Shot&)>& test,
                                 int timeoutMs, const std::string& note, Shot* deciding)
{
    x_.pressKey(key);
    bool met = waitForShot(test, timeoutMs, note, deciding);
    x_.releaseKey(key);
    return met || fail("the awaited picture did not show within " + std::to_string(timeoutMs) +
                       " ms while the key was held");
}

bool OutsidePlayer::holdKeyUntilScreen(XKey key, GameScreen screen, int timeoutMs,
                                       const std::string& note, Shot* deciding)
{
    x_.pressKey(key);
    const bool shown = waitForScreen(screen, timeoutMs, note, deciding);
    x_.releaseKey(key);
    // No fail here: waitForScreen already recorded the reason.
    return shown;
}

bool OutsidePlayer::holdKeyUntilExit(XKey key, int timeoutMs, int* code)
{
    x_.pressKey(key);
    bool ended = waitForExit(timeoutMs, code);
    x_.releaseKey(key);
    return ended;
}

void OutsidePlayer::save(const Shot& shot, const std::string& note)
{
    if (shot.empty() || outDir_.empty()) return;
    char name[32];
    // The number rises only for pictures actually saved, so files run 01, 02, … in the order they
    // were saved over the player's life.
    std::snprintf(name, sizeof name, "%02d", ++pictureNumber_);
    std::string path = outDir_ + "/" + name + (note.empty() ? "" : "-" + note) + ".png";
    writePng(path, shot.width, shot.height, shot.rgb);
}

Shot OutsidePlayer::shoot(const std::string& note)
{
    Shot shot;
    // The screenshot's result is not checked: with no client area the shot stays empty.
    x_.screenshot(clientArea(), &shot);
    if (!note.empty()) save(shot, note);
    return shot;
}

bool OutsidePlayer::waitForShot(const std::function<bool(const Shot&)>& test, int timeoutMs,
                                const std::string& note, Shot* deciding)
{
    Shot last;
    bool met = waitFor(
        [&] {
            last = shoot();
            return !last.empty() && test(last);
        },
        timeoutMs);
    // Only the deciding picture is saved; when the test never held, a note "menu" becomes
    // "menu-timeout".
    if (!note.empty()) save(last, met ? note : note + "-timeout");
    if (deciding != nullptr) *deciding = last;
    return met;
}

bool OutsidePlayer::waitForScreen(GameScreen screen, int timeoutMs, const std::string& note,
                                  Shot* deciding)
{
    GameScreen seen = GameScreen::Other;
    Shot last;
    bool met = waitForShot(
        [&](const Shot& s) {
            // The projection is read again for each picture, since the client area's size changes
            // with the screen mode.
            seen = readScreen(s, view());
            return seen == screen;
        },
        timeoutMs, note, &last);
    if (deciding != nullptr) *deciding = last;
    if (!met) {
        // The error names the screen read last and the heads-up text read from the last picture,
        // and is also printed to stderr.
        std::string lines = last.empty() ? "no picture" : describe(readHeadsUp(last, view()));
        fail(std::string("waited for the ") + screenName(screen) +
             ", the last picture showed the " + screenName(seen) + " (" + lines + ")");
        std::fprintf(stderr, "%s\n", error_.c_str());
    }
    return met;
}

HeadsUp OutsidePlayer::readHeadsUp(const Shot& shot, const Projection& view)
{
    // The leading :: calls the free function of the same name, handing it the target's glyphs.
    return ::readHeadsUp(glyphs(), shot, view);
}

LineReading OutsidePlayer::readHudLine(const Shot& shot, const Projection& view, double y)
{
    return ::readHudLine(glyphs(), shot, view, y);
}

LineReading OutsidePlayer::readBlockLine(const Shot& shot, const Projection& view, double y)
{
    return ::readBlockLine(glyphs(), shot, view, y);
}

bool OutsidePlayer::blockLineShows(const Shot& shot, const Projection& view, double y,
                                   const std::string& text, LineReading* reading)
{
    return ::blockLineShows(glyphs(), shot, view, y, text, reading);
}
