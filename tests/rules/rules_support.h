// SPDX-License-Identifier: MIT
// rules_support.h: the rules tests' common fixture over the rules harness.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform_doubles.h"
#include "rules_harness.h"

// Runs every test in a fresh scratch folder as the working directory (the high-score file
// lands there) with the rules' globals as a game start-up leaves them, seeded with 1, and a
// plain key table as the shell's.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void hold(int key) { keys[key] = 1; }
    void release(int key) { keys[key] = 0; }
    void releaseAll();
    void update(DWORD elapsedMs) { updateFrame(elapsedMs); }
    // Leaves the skill menu as SPACE would, without running an update.
    void startRunning();

    int keys[256];
    GameWindow window;
    std::string folder;

private:
    ScratchFolder scratch;
};

// The user nobody, an ordinary user.
constexpr uid_t ORDINARY_USER = 65534;
// What inChildProcess answers for a child that had not ended within its time limit.
constexpr int CHILD_HUNG = -2;
// Runs `body` in a child process, as the user nobody when `ordinary` and the tests run as root
// (root reads and writes whatever the permissions say); the child's exit code, 90 when it could
// not become nobody, -1 when it did not exit, CHILD_HUNG when it had not ended after limitMs
// (then it is killed; a negative limit waits as long as it takes).
int inChildProcess(bool ordinary, const std::function<int()>& body, int limitMs = -1);

// The text of a file, or "<missing>".
std::string fileContent(const std::string& path);
// Writes the exact bytes given.
void writeFile(const std::string& path, const std::string& content);
