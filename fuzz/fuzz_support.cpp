// SPDX-License-Identifier: MIT
// fuzz_support.cpp: the scratch working directory of a fuzzing run, for the high-score file.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

ScratchFolder scratch;

// Leaves nothing behind when the fuzzer ends normally.
void removeScratchFolder()
{
    scratch.remove();
}

}  // namespace

// Made once, then entered only for the length of one input: libFuzzer's own paths (corpus,
// artifacts) may be relative.
void enterScratchFolder()
{
    if (scratch.path().empty()) {
        if (!scratch.make()) {
            std::perror("making the scratch folder");
            std::abort();
        }
        std::atexit(removeScratchFolder);
    }
    if (!scratch.enter()) {
        std::perror("entering the scratch folder");
        std::abort();
    }
}

void leaveScratchFolder()
{
    if (!scratch.leave()) {
        std::perror("leaving the scratch folder");
        std::abort();
    }
}
