// SPDX-License-Identifier: MIT
// fuzz_support.h: one scratch folder for the whole fuzzing run, entered for each input.
#pragma once

#include "platform_doubles.h"
#include "rules_harness.h"

// Make the fuzzer's own temporary folder the working directory for one input (there
// "Highscore.hsc" lands), and go back to where the fuzzer was.
void enterScratchFolder();
void leaveScratchFolder();
