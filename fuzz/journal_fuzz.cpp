// SPDX-License-Identifier: MIT
// journal_fuzz.cpp: the replay on arbitrary journal files. A file is refused with a reason or
// replayed to an outcome the program can tell; the replay of the same bytes always ends the same
// way, on the same state; and no replay touches the score file.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "game/journal.h"

namespace {

const char journalFile[] = "input.sj";

void fail(const char* what)
{
    std::fprintf(stderr, "journal fuzz: %s\n", what);
    std::abort();
}

// The names in the working folder besides "." and "..".
int entriesInFolder()
{
    int entries = 0;
    if (DIR* folder = opendir(".")) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") ++entries;
        }
        closedir(folder);
    }
    return entries;
}

// One replay of the file from a fresh start: its outcome, the report in *report, the state's
// digest in *digest; -1 with the refusal in *report when the file is refused.
int replayOnce(std::string* report, uint64_t* digest)
{
    resetRulesGlobals();
    std::string message;
    const int opened = openReplay(journalFile, &message);
    if (opened != REPLAY_MATCHES) {
        if (opened != REPLAY_BAD_JOURNAL || message.empty()) fail("a refusal without its word");
        *report = message;
        *digest = 0;
        closeReplay();
        return -1;
    }
    const int outcome = replayFast();
    *report = replayReport();
    *digest = rulesDigest();
    closeReplay();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterScratchFolder();
    std::remove(highScoreFileName);
    FILE* file = std::fopen(journalFile, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror("writing the input file");
        std::abort();
    }

    std::string first, second;
    uint64_t firstDigest = 0, secondDigest = 0;
    const int outcome = replayOnce(&first, &firstDigest);
    if (outcome != -1 && outcome != REPLAY_MATCHES && outcome != REPLAY_WENT_ASTRAY &&
        outcome != REPLAY_BAD_JOURNAL) {
        fail("an outcome the program cannot tell");
    }
    if (outcome != -1 && first.find("digest: ") == std::string::npos)
        fail("a report without its digest");
    if (replayOnce(&second, &secondDigest) != outcome || second != first ||
        secondDigest != firstDigest) {
        fail("the same journal replayed another way");
    }
    // The journal alone: no replay writes "Highscore.hsc".
    if (entriesInFolder() != 1) fail("a replay left a file beside the journal");
    std::remove(journalFile);
    leaveScratchFolder();
    return 0;
}
