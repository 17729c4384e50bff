// SPDX-License-Identifier: MIT
// rules_bench.cpp: the cost of one updateFrame, collision test included, by snake length.
//
// The snake runs (no screen up) and lies along a serpentine inside the border, with more than
// five steps taken so that the body test runs over every segment. Each iteration advances the
// tick count by 1 ms, too little for a step: the state stays the same from one update to the
// next, and every update does the full work of a running frame without a step. The stepping
// update is measured apart: there each update moves the snake one cell along its row.
#include <benchmark/benchmark.h>

#include "platform_doubles.h"
#include "rules_harness.h"

#include <algorithm>
#include <iterator>

namespace {

int keys[256];
GameWindow window;

// A running game on skill Easy, apples off the snake's way, no bonus apple.
void startRunningGame(int length)
{
    resetRulesGlobals();
    std::fill(std::begin(keys), std::end(keys), 0);
    hostKeys = keys;
    hostWindow = &window;
    fakeTickCount = 100000;
    // A new game at Easy, running, with both apples in the top right corner.
    resetGameState();
    gameState.skillMenu = false;
    gameState.playing = true;
    gameState.appleX = 4.5f;
    gameState.bonusX = 4.0f;
    gameState.appleY = gameState.bonusY = 5.5f;
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    snake.init(DIR_RIGHT, 0.25f, origin, 0.25f);
    // The body along the serpentine from the lower left; the head goes on a row of its own
    // above it, heading right from the left wall, with room for 20 steps.
    layOutSnakeOnSerpentine(0, length);
    snake.head = Vec3{-6.0f, 5.0f, 0.0f};
    snake.stepsTaken = 6;
}

// One running update without a step.
void BM_UpdateFrame(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    startRunningGame(length);
    snake.stepInterval = 1.0e9f;  // never steps
    for (auto _ : state) {
        fakeTickCount += 1;
        updateFrame(1);
        benchmark::ClobberMemory();
    }
    if (!gameState.playing || snake.length != length) state.SkipWithError("the snake died");
}
BENCHMARK(BM_UpdateFrame)->Arg(3)->Arg(50)->Arg(100);

// One running update with a step: every update moves the whole body one cell. Before the
// head reaches the right wall the snake and the state are copied back from the start (about
// 2.5 KB every 18 updates, timed with them: pausing the clock would cost more than that).
void BM_UpdateFrameWithStep(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    startRunningGame(length);
    const Snake startSnake = snake;
    const GameState startState = gameState;
    int steps = 0;
    for (auto _ : state) {
        if (steps == 18) {
            snake = startSnake;
            gameState = startState;
            steps = 0;
        }
        fakeTickCount += 250;
        updateFrame(250);
        ++steps;
        benchmark::ClobberMemory();
    }
    if (!gameState.playing) state.SkipWithError("the snake died");
}
BENCHMARK(BM_UpdateFrameWithStep)->Arg(3)->Arg(50)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
