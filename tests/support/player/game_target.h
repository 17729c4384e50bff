// SPDX-License-Identifier: MIT
// game_target.h: what differs between the two programs the outside player plays: the Linux
// program on a private X server (LinuxTarget) and the Windows program under Wine (WineTarget).
// Everything a scenario does goes through OutsidePlayer; only a target knows how its program
// is started, how its start-up question takes No, where its client area lies, how another
// program posts it messages, how its exit code is read, which line end it writes and which
// glyphs it prints with.
#pragma once

#include "glyph_reader.h"
#include "process.h"
#include "x_driver.h"

#include <memory>
#include <string>
#include <vector>

class GameTarget {
public:
    virtual ~GameTarget() = default;

    // For messages: "the Linux program", "the Windows program under Wine".
    virtual std::string name() const = 0;
    // Made ready before the first game starts; "" when ready, else the reason it cannot be.
    virtual std::string prepare() = 0;
    // The command line that starts the game in its working folder.
    virtual std::vector<std::string> command() const = 0;
    // A game is about to start in workDir (its output folder outDir).
    virtual void starting(const std::string& workDir, const std::string& outDir) = 0;
    // The game's window has shown for the first time since it started.
    virtual void windowShown() {}
    // The key that answers No to the start-up question.
    virtual XKey noKey() const = 0;
    // The window the game draws into, inside its game window; 0 when none is viewable.
    virtual XWindow clientArea(XDriver& x, XWindow gameWindow) = 0;
    // True when the game window is the full-screen one.
    virtual bool fullScreenWindow(XDriver& x, XWindow gameWindow) = 0;
    // True when the system keeps a window's frame on the screen: a framed window on a screen of
    // its own size loses the height of its caption and frame.
    virtual bool keepsFrameOnScreen() const = 0;
    // The line end the game writes in "Highscore.hsc".
    virtual std::string scoreLineEnd() const = 0;
    // The glyphs the game prints its text with; an empty set when they cannot be had.
    virtual const GlyphSet& glyphs() = 0;
    // What another program does to the game's window: asks it to switch the screen mode
    // (WM_USER + 1), minimises it and brings it back. None waits for the game to act.
    virtual void switchScreenMode(XDriver& x, XWindow gameWindow) = 0;
    virtual void minimise(XDriver& x, XWindow gameWindow) = 0;
    virtual void restore(XDriver& x, XWindow gameWindow) = 0;
    // The game's exit code, given what its process ended with (the code, or 128 + signal).
    virtual int exitCode(int ended) = 0;
    // Ends what the target started besides the game (after the game is ended).
    virtual void finish() {}
    // What went wrong on the target's side since the last call, one line each.
    std::vector<std::string> takeProblems();

protected:
    void problem(const std::string& text) { problems_.push_back(text); }

private:
    std::vector<std::string> problems_;
};

// The Linux program, run directly; `environment` ("NAME=value" entries) is added to its
// environment alone.
class LinuxTarget : public GameTarget {
public:
    explicit LinuxTarget(std::string executable, std::vector<std::string> environment = {})
        : executable_(std::move(executable)), environment_(std::move(environment))
    {
    }
    std::string name() const override { return "the Linux program"; }
    std::string prepare() override { return ""; }
    std::vector<std::string> command() const override;
    void starting(const std::string&, const std::string&) override {}
    XKey noKey() const override;
    XWindow clientArea(XDriver&, XWindow gameWindow) override { return gameWindow; }
    bool fullScreenWindow(XDriver& x, XWindow gameWindow) override;
    bool keepsFrameOnScreen() const override { return false; }
    std::string scoreLineEnd() const override { return "\n"; }
    const GlyphSet& glyphs() override;
    void switchScreenMode(XDriver& x, XWindow gameWindow) override;
    void minimise(XDriver& x, XWindow gameWindow) override;
    void restore(XDriver& x, XWindow gameWindow) override;
    int exitCode(int ended) override { return ended; }

private:
    std::string executable_;
    std::vector<std::string> environment_;
};

// The Windows program under Wine, in a prepared prefix, with the layer's small Windows programs
// (PostToGame.exe) in `tools` and the glyphs GlyphDump.exe drew in the prefix's glyphs folder.
class WineTarget : public GameTarget {
public:
    WineTarget(std::string executable, std::string tools, std::string prefix)
        : executable_(std::move(executable)), tools_(std::move(tools)), prefix_(std::move(prefix))
    {
    }
    std::string name() const override { return "the Windows program under Wine"; }
    std::string prepare() override;
    std::vector<std::string> command() const override { return {"wine", executable_}; }
    void starting(const std::string& workDir, const std::string& outDir) override;
    void windowShown() override;
    XKey noKey() const override;
    XWindow clientArea(XDriver& x, XWindow gameWindow) override;
    bool fullScreenWindow(XDriver& x, XWindow gameWindow) override;
    bool keepsFrameOnScreen() const override { return true; }
    std::string scoreLineEnd() const override { return "\r\n"; }
    const GlyphSet& glyphs() override;
    void switchScreenMode(XDriver&, XWindow) override { post("switch"); }
    void minimise(XDriver&, XWindow) override { post("minimise"); }
    void restore(XDriver&, XWindow) override { post("restore"); }
    int exitCode(int ended) override;
    void finish() override;

private:
    // Starts PostToGame.exe with `what` (switch, minimise, restore) and goes on at once, as a
    // message sent over X would; finishPost waits for it and checks that it posted the message
    // (it is called before the next one and at the end).
    void post(const std::string& what);
    void finishPost();

    std::string executable_, tools_, prefix_;
    std::string workDir_, outDir_;
    GlyphSet glyphs_;
    bool glyphsLoaded_ = false;
    ChildProcess poster_;
    bool postStarted_ = false;
    int postNumber_ = 0;
    std::string postWhat_, postLog_;
    // Waits for the game's process, from its first window on, for its Windows exit code.
    ChildProcess exitWatcher_;
    bool exitWatched_ = false;
};
