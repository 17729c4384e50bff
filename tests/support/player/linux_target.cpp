// SPDX-License-Identifier: MIT
// linux_target.cpp: the Linux program as the outside player meets it: X messages straight to
// its window, Escape for No, the FreeType glyphs it prints with.
#include "game_target.h"

#include "freetype_glyphs.h"

#include <X11/keysym.h>

std::vector<std::string> GameTarget::takeProblems()
{
    std::vector<std::string> taken;
    taken.swap(problems_);
    return taken;
}

std::vector<std::string> LinuxTarget::command() const
{
    if (environment_.empty()) return {executable_};
    std::vector<std::string> command{"env"};
    command.insert(command.end(), environment_.begin(), environment_.end());
    command.push_back(executable_);
    return command;
}

// The stand-in's Yes/No box takes Escape as No.
XKey LinuxTarget::noKey() const
{
    return XK_Escape;
}

// The full-screen window is the top-most one.
bool LinuxTarget::fullScreenWindow(XDriver& x, XWindow gameWindow)
{
    return x.hasState(gameWindow, "_NET_WM_STATE_ABOVE");
}

const GlyphSet& LinuxTarget::glyphs()
{
    return gameGlyphs();
}

void LinuxTarget::switchScreenMode(XDriver& x, XWindow gameWindow)
{
    x.sendSwitchScreenMode(gameWindow);
}

void LinuxTarget::minimise(XDriver& x, XWindow gameWindow)
{
    x.minimise(gameWindow);
}

void LinuxTarget::restore(XDriver& x, XWindow gameWindow)
{
    x.restore(gameWindow);
}
