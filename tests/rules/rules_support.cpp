// SPDX-License-Identifier: MIT
// rules_support.cpp: the fixture that resets the rules' globals, and file helpers.
#include "rules_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

void RulesTest::SetUp()
{
    // The ASSERTs end SetUp at the first failure, so a test never runs outside its scratch folder.
    ASSERT_TRUE(scratch.make()) << "no scratch folder";
    ASSERT_TRUE(scratch.enter()) << "cannot enter " << scratch.path();
    folder = scratch.path();

    resetRulesGlobals();
    std::fill(std::begin(keys), std::end(keys), 0);
    window = GameWindow();
    // The rules read keys and the window through these pointers, so hold(), release() and
    // releaseAll() reach them without another call.
    hostKeys = keys;
    hostWindow = &window;
    quitRequests = 0;
    quitWindow = nullptr;
    fakeTickCount = 100000;

    // The state of a game start-up, with the apples far off the snake's usual path and the
    // generator seeded with 1 afterwards.
    resetGameState();
    gameState.appleX = -6.0f;
    gameState.appleY = -5.0f;
    gameState.bonusX = 3.5f;
    gameState.bonusY = -5.0f;
    gameSrand(1);
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    snake.init(DIR_UP, 0.25f, origin, gameState.startInterval);
}

void RulesTest::TearDown()
{
    EXPECT_TRUE(scratch.leave());
    scratch.remove();
}

void RulesTest::releaseAll()
{
    std::fill(std::begin(keys), std::end(keys), 0);
}

void RulesTest::startRunning()
{
    gameState.skillMenu = false;
    gameState.playing = true;
}

std::string fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

int inChildProcess(bool ordinary, const std::function<int()>& body, int limitMs)
{
    // Flushes every stdio buffer before fork, or the child would write the parent's pending output
    // a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // setgid must come before setuid: once the uid is nobody, the process may no longer change
        // its group.
        if (ordinary && geteuid() == 0 &&
            (setgid(ORDINARY_USER) != 0 || setuid(ORDINARY_USER) != 0)) {
            _exit(90);
        }
        // _exit skips atexit handlers and stdio flushing, which would run the parent's test state
        // inside the child.
        _exit(body());
    }
    int status = 0;
    // Polls every 5 ms: with limitMs 100, the kill comes at the 21st poll, when waited reaches
    // 100; a negative limit makes waitpid block, so the loop ends on the first pass.
    for (int waited = 0;; waited += 5) {
        pid_t ended = waitpid(child, &status, limitMs < 0 ? 0 : WNOHANG);
        if (ended == child) break;
        if (ended < 0) return -1;
        if (waited >= limitMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return CHILD_HUNG;
        }
        usleep(5000);
    }
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
