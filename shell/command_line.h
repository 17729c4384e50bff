// SPDX-License-Identifier: MIT
// command_line.h: the program's options - a journal to record or to replay, help and version -
// and how the program tells its player what it has to say outside the window.
//
// A player who starts the game without options gets the game as it always was: the options are
// asked for on the command line only. WinMain's command line is split by the Windows rules
// (quotes group, backslashes escape a quote), on both systems; the stand-in quotes each argument
// that way when it hands them to WinMain.
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct ProgramOptions {
    bool help = false;     // --help: the usage, then end
    bool version = false;  // --version: the name and version, then end
    bool fast = false;     // --fast: replay without window or waiting
    std::string record;    // --record FILE: the journal to write, empty for none
    std::string replay;    // --replay FILE: the journal to play, empty for none
};

// The arguments of a Windows command line (without the program's name).
std::vector<std::string> splitCommandLine(const char* line);

// Reads the arguments; 1 on success, 0 with `message` naming the fault.
int parseProgramOptions(const std::vector<std::string>& args, ProgramOptions* options,
                        std::string* message);

// The exit code of a command line the program cannot take, and of a journal it cannot replay.
enum { EXIT_BAD_COMMAND_LINE = 2 };

// The text of --help and of --version.
std::string programUsage();
std::string programVersion();

// Tells the player: on Linux on the standard output (an error on the standard error); the
// Windows program writes there when one is attached and shows a message box otherwise.
void tellPlayer(const std::string& text, bool isError);
