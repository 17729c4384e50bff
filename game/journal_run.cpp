// SPDX-License-Identifier: MIT
// journal_run.cpp: the program's run as its command line asks - the game, a recorded game, a
// replay in the window or without one, or a word of help.
#include "game/journal.h"

#include "shell/command_line.h"

namespace {

// The recorded game switched its screen mode here: the shell re-creates the window in the
// recorded mode, as the switch message makes it do.
void replayNewStartUp(int fullScreen)
{
    fullScreenWanted = fullScreen;
    if (hostWindow != nullptr) PostMessageA(hostWindow->windowHandle, WM_QUIT, 0, 0);
}

}  // namespace

int runGameAsAsked(HINSTANCE instance, const GameHooks& hooks, const char* commandLine)
{
    const std::vector<std::string> args = splitCommandLine(commandLine);
    if (args.empty()) return runGame(instance, hooks);

    ProgramOptions options;
    std::string message;
    if (!parseProgramOptions(args, &options, &message)) {
        tellPlayer("sphere-snake: " + message + "\n\n" + programUsage(), true);
        return EXIT_BAD_COMMAND_LINE;
    }
    if (options.help) {
        tellPlayer(programUsage(), false);
        return 0;
    }
    if (options.version) {
        tellPlayer(programVersion(), false);
        return 0;
    }

    if (!options.record.empty()) {
        if (!startRecording(options.record.c_str(), &message)) {
            tellPlayer("sphere-snake: " + message + "\n", true);
            return runGame(instance, hooks);
        }
        const int result = runGame(instance, recordingHooks(hooks));
        finishRecording();
        return result;
    }

    if (openReplay(options.replay.c_str(), &message) != REPLAY_MATCHES) {
        tellPlayer("sphere-snake: " + message + "\n", true);
        return REPLAY_BAD_JOURNAL;
    }
    if (options.fast) {
        const int outcome = replayFast();
        tellPlayer(replayReport(), false);
        closeReplay();
        return outcome;
    }
    const int result = runGame(instance, replayHooks(hooks, replayNewStartUp),
                               replayFirstFullScreen() ? START_FULL_SCREEN : START_WINDOWED);
    tellPlayer(replayReport(), false);
    const int outcome = replayOutcome();
    closeReplay();
    return result != 0 ? result : outcome;
}
