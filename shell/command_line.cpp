// SPDX-License-Identifier: MIT
// command_line.cpp: the program's options and the words it says outside the window.
#include "shell/command_line.h"

#include "shell/game_window.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

// Splits a command line into words. Spaces and tabs separate words outside quotes, quotes toggle
// quoting and are dropped, and backslashes count only before a quote. For example, `"x y" z` gives
// the two words `x y` and `z`. `a\\\"b` gives `a\"b`: the three backslashes before the quote make
// one backslash and an escaped quote. A null line gives no words.
std::vector<std::string> splitCommandLine(const char* line)
{
    std::vector<std::string> args;
    if (line == nullptr) return args;
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        std::string arg;
        bool quoted = false;
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                // Backslashes are plain unless a quote follows: then each pair is one backslash
                // and an odd one escapes the quote.
                size_t count = 0;
                while (*p == '\\') {
                    ++count;
                    ++p;
                }
                if (*p == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (*p == '"') {
                // "" inside quotes is one quote.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    // Outside quotes, a pair "" opens and closes quoting at once, so it adds
                    // nothing to the word.
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        // Reached for any non-blank start, so a word made only of quotes, such as "", is kept as
        // an empty string.
        args.push_back(arg);
    }
    return args;
}

// Reads the words in order into options and returns 1. At the first bad word it returns 0 with the
// reason in message. For example, `--replay a --fast` sets replay to "a" and sets fast, while
// `--fast` alone fails.
int parseProgramOptions(const std::vector<std::string>& args, ProgramOptions* options,
                        std::string* message)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            options->help = true;
        } else if (arg == "--version") {
            options->version = true;
        } else if (arg == "--fast") {
            options->fast = true;
        } else if (arg == "--record" || arg == "--replay") {
            // The following word becomes the file name whatever it looks like, so `--record
            // --fast` records into a file named --fast. Only a missing or empty word fails.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                *message = arg + " needs the journal's file name";
                return 0;
            }
            std::string& target = arg == "--record" ? options->record : options->replay;
            // A target that is already set means the option came twice.
            if (!target.empty()) {
                *message = arg + " is given twice";
                return 0;
            }
            target = args[++i];
        } else {
            *message = "unknown option \"" + arg + "\"";
            return 0;
        }
    }
    // Help or version ends the checks here, so `--help --record a --replay b` still returns 1.
    if (options->help || options->version) return 1;
    if (!options->record.empty() && !options->replay.empty()) {
        *message = "--record and --replay cannot go together";
        return 0;
    }
    if (options->fast && options->replay.empty()) {
        *message = "--fast goes with --replay FILE";
        return 0;
    }
    return 1;
}

std::string programUsage()
{
    return "Usage: sphere-snake [--record FILE | --replay FILE [--fast]]\n"
           "A snake game in 3D. Started without options it asks whether to run full screen\n"
           "and plays; the keys are the arrows, SPACE, ESC, F1 and 1 to 3.\n"
           "\n"
           "  --record FILE   play as usual and write a journal of the game to FILE\n"
           "  --replay FILE   play the journal in FILE again, in real time, in the window;\n"
           "                  the keys are the journal's, closing the window ends it\n"
           "  --fast          with --replay: no window and no waiting; print the final state\n"
           "                  and whether the replay went as the recorded game did\n"
           "  --help          this text\n"
           "  --version       the game's name and version\n"
           "\n"
           "A replay never writes \"Highscore.hsc\". Exit codes of --replay --fast: 0 the replay\n"
           "matches, 1 it went its own way, 2 the file is no journal this game can play.\n";
}

std::string programVersion()
{
    return std::string(gameTitle) + " " + SNAKE_VERSION + "\n";
}

// Writes to the standard output or error handle when one of known type is attached, turning each
// newline into CR LF. With no usable handle, the text goes to a message box instead, titled
// "Error" or with the game's title.
void tellPlayer(const std::string& text, bool isError)
{
#ifdef _WIN32
    HANDLE out = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out != NULL && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        std::string lines;
        for (char c : text) {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        DWORD written = 0;
        WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, NULL);
        return;
    }
    MessageBoxA(NULL, text.c_str(), isError ? "Error" : gameTitle,
                MB_OK | (isError ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
#else
    // Off Windows the text goes unchanged to stdout or stderr and is flushed at once.
    std::FILE* out = isError ? stderr : stdout;
    std::fputs(text.c_str(), out);
    std::fflush(out);
#endif
}
