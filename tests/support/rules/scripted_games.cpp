// SPDX-License-Identifier: MIT
// scripted_games.cpp: the table's games and their bots.
#include "scripted_games.h"

#include "platform_doubles.h"

#include <cstring>
#include <queue>

namespace {

// The cells inside the border: x from -6.5 to 4.5, y from -5.5 to 5.5, 23 x 23.
const int gridSize = 23;

// The cell's column and row from its coordinates.
int column(float x)
{
    return static_cast<int>((x + 6.5f) * 2.0f + 0.5f);
}

int row(float y)
{
    return static_cast<int>((y + 5.5f) * 2.0f + 0.5f);
}

bool inside(int c, int r)
{
    return c >= 0 && c < gridSize && r >= 0 && r < gridSize;
}

const int stepC[5] = {0, 0, 0, -1, 1};  // by DIR_UP .. DIR_RIGHT
const int stepR[5] = {0, 1, -1, 0, 0};
const int arrowKey[5] = {0, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};

// The first step of a shortest way from the head to the target around the body, or any free
// step when there is none; 0 when every step is blocked.
int seek(int targetC, int targetR)
{
    bool blocked[gridSize][gridSize] = {};
    for (int i = 0; i < snake.length - 1 && i < SNAKE_MAX_SEGMENTS; ++i) {
        const int c = column(snake.body[i].x);
        const int r = row(snake.body[i].y);
        if (inside(c, r)) blocked[c][r] = true;
    }
    const int headC = column(snake.head.x);
    const int headR = row(snake.head.y);
    int first[gridSize][gridSize];
    std::memset(first, 0, sizeof first);
    std::queue<int> open;
    int fallback = 0;
    for (int d = 1; d <= 4; ++d) {
        const int c = headC + stepC[d];
        const int r = headR + stepR[d];
        if (!inside(c, r) || blocked[c][r] || first[c][r] != 0) continue;
        first[c][r] = d;
        if (fallback == 0) fallback = d;
        open.push(c * gridSize + r);
    }
    while (!open.empty()) {
        const int c = open.front() / gridSize;
        const int r = open.front() % gridSize;
        open.pop();
        if (c == targetC && r == targetR) return first[c][r];
        for (int d = 1; d <= 4; ++d) {
            const int nc = c + stepC[d];
            const int nr = r + stepR[d];
            if (!inside(nc, nr) || blocked[nc][nr] || first[nc][nr] != 0) continue;
            if (nc == headC && nr == headR) continue;
            first[nc][nr] = first[c][r];
            open.push(nc * gridSize + nr);
        }
    }
    return fallback;
}

// The next cell of a closed path through the 22 x 22 cells from the lower left corner: the
// bottom row to the right, then up and down the columns from the right to the second, and
// down the first. It holds every cell an apple can lie on, and the centre's successor is up.
int cycleStep()
{
    const int c = column(snake.head.x);
    const int r = row(snake.head.y);
    int nc = c, nr = r;
    if (r == 0) {
        if (c < 21) {
            nc = c + 1;
        } else {
            nr = 1;
        }
    } else if (c == 0) {
        nr = r - 1;
    } else if ((21 - c) % 2 == 0) {
        if (r < 21) {
            nr = r + 1;
        } else {
            nc = c - 1;
        }
    } else if (r > 1) {
        nr = r - 1;
    } else {
        nc = c - 1;
    }
    for (int d = 1; d <= 4; ++d) {
        if (c + stepC[d] == nc && r + stepR[d] == nr) return d;
    }
    return 0;
}

void releaseArrows(int* keys)
{
    for (int d = 1; d <= 4; ++d) keys[arrowKey[d]] = 0;
}

// Holds the one arrow of the heading.
void steer(int* keys, int direction)
{
    releaseArrows(keys);
    if (direction != 0) keys[arrowKey[direction]] = 1;
}

// The loop's calls on the rules: the window record and key table the shell would hand over.
struct Loop {
    const GameHooks* hooks;
    GameWindow window;
    int keys[256];
    unsigned counter = 0;  // drives the elapsed times and the jitter

    void startUp(int fullScreen)
    {
        std::memset(keys, 0, sizeof keys);
        window.fullScreen = fullScreen;
        hooks->initGame(&window, keys);
    }

    // One frame pass: elapsed milliseconds in [low, high], the tick count moved by it (and now
    // and then one more, as when the clock turns between the loop's reading and the rules').
    void frame(DWORD low, DWORD high)
    {
        counter = counter * 1103515245u + 12345u;
        const DWORD elapsed = low + (counter >> 16) % (high - low + 1);
        fakeTickCount += elapsed;
        const DWORD loopTick = fakeTickCount;
        if ((counter >> 8) % 7 == 0) fakeTickCount += 1;
        hooks->updateFrame(elapsed);
        fakeTickCount = loopTick;
    }

    // A key held for one update, as a tap.
    void tap(int key, DWORD low, DWORD high)
    {
        keys[key] = 1;
        frame(low, high);
        keys[key] = 0;
    }
};

// Normal skill and started, from the skill menu.
void startNormal(Loop& loop)
{
    loop.tap('1', 5, 20);
    loop.tap(VK_SPACE, 5, 20);
}

// Seeks the apple (and the bonus apple while it shows, when `bonus`) until `done`, tapping
// SPACE on the level-complete and death screens. A limit keeps a stuck bot from running on.
template <typename Done>
void seekApples(Loop& loop, bool bonus, Done done)
{
    for (int i = 0; i < 200000 && !done(); ++i) {
        if (gameState.levelDone || (gameState.dead && gameState.snakes > 0)) {
            releaseArrows(loop.keys);
            loop.tap(VK_SPACE, 5, 30);
            continue;
        }
        float tx = gameState.appleX, ty = gameState.appleY;
        if (bonus && gameState.bonusVisible) {
            tx = gameState.bonusX;
            ty = gameState.bonusY;
        }
        steer(loop.keys, seek(column(tx), row(ty)));
        loop.frame(10, 40);
    }
}

void noDraw() {}
void noShutdown() {}

}  // namespace

GameHooks rulesHooks()
{
    const GameHooks hooks = {startRulesAlone, updateFrame, noDraw, noShutdown};
    return hooks;
}

const char* scriptedGameName(ScriptedGame game)
{
    switch (game) {
    case GAME_DEATH: return "death";
    case GAME_LEVEL: return "level";
    case GAME_BONUS: return "bonus";
    case GAME_CAP: return "cap";
    case GAME_SWITCH: return "switch";
    case GAME_LEVEL3_DONE: return "level3";
    }
    return "";
}

int scriptedGameByName(const char* name)
{
    for (int g = GAME_DEATH; g <= GAME_LEVEL3_DONE; ++g) {
        if (std::strcmp(scriptedGameName(static_cast<ScriptedGame>(g)), name) == 0) return g;
    }
    return -1;
}

bool playScriptedGame(ScriptedGame game, const GameHooks& hooks, bool nearWrap)
{
    bool reached = false;
    Loop loop;
    std::memset(&loop.window, 0, sizeof loop.window);
    loop.hooks = &hooks;
    fakeTickCount = nearWrap ? 0xFFFFF000u : 100000u;
    loop.startUp(0);
    loop.frame(30, 200);  // the first frame also counts the start-up's time

    switch (game) {
    case GAME_DEATH:
        loop.tap(VK_SPACE, 5, 20);
        for (int i = 0; i < 1000 && !gameState.dead; ++i) loop.frame(1, 40);
        for (int i = 0; i < 20; ++i) loop.frame(1, 40);  // the death screen stands
        loop.tap(VK_SPACE, 5, 20);                       // continue
        for (int i = 0; i < 1000 && !gameState.dead; ++i) loop.frame(1, 40);
        reached = gameState.dead;
        loop.tap('1', 5, 20);  // a new game, on the skill menu at Normal
        for (int i = 0; i < 10; ++i) loop.frame(1, 40);
        reached = reached && gameState.skillMenu && gameState.skill == SKILL_NORMAL;
        break;
    case GAME_LEVEL:
        startNormal(loop);
        seekApples(loop, false, [] { return gameState.levelDone; });
        reached = gameState.levelDone && gameState.level == 2;
        loop.tap(VK_SPACE, 5, 20);
        for (int i = 0; i < 30; ++i) loop.frame(1, 40);
        break;
    case GAME_BONUS: {
        startNormal(loop);
        bool eaten = false;
        int pointsBefore = 0;
        seekApples(loop, true, [&] {
            // The bonus apple pays 25 x level; an apple 10.
            if (gameState.points - pointsBefore == 25 * gameState.level) eaten = true;
            pointsBefore = gameState.points;
            return eaten;
        });
        reached = eaten;
        for (int i = 0; i < 10; ++i) loop.frame(1, 40);
        break;
    }
    case GAME_CAP: {
        loop.tap('3', 5, 20);
        loop.tap(VK_SPACE, 5, 20);
        int eatenAtCap = 0;
        int eatenBefore = gameState.applesEaten;
        for (int i = 0; i < 400000 && eatenAtCap < 2; ++i) {
            if (gameState.levelDone) {
                releaseArrows(loop.keys);
                loop.tap(VK_SPACE, 31, 40);
                eatenBefore = 0;
                continue;
            }
            steer(loop.keys, cycleStep());
            loop.frame(31, 40);  // one step in every update at Expert's 0.03 s
            if (snake.length == SNAKE_MAX_SEGMENTS && gameState.applesEaten > eatenBefore) {
                ++eatenAtCap;
            }
            eatenBefore = gameState.applesEaten;
        }
        reached = eatenAtCap == 2;
        break;
    }
    case GAME_SWITCH:
        loop.tap(VK_SPACE, 5, 20);
        loop.keys[VK_LEFT] = 1;
        for (int i = 0; i < 40; ++i) loop.frame(1, 40);
        loop.keys[VK_LEFT] = 0;
        // The switch message re-creates the window: a new start-up on a cleared key table.
        hooks.shutdownGame();
        loop.startUp(1);
        loop.frame(30, 200);
        loop.tap(VK_SPACE, 5, 20);
        loop.keys[VK_RIGHT] = 1;
        for (int i = 0; i < 30; ++i) loop.frame(1, 40);
        loop.keys[VK_RIGHT] = 0;
        loop.tap(VK_ESCAPE, 5, 20);
        for (int i = 0; i < 10; ++i) loop.frame(1, 40);
        reached = gameState.paused;
        loop.tap(VK_F1, 5, 20);  // raises and saves the high score, and quits
        break;
    case GAME_LEVEL3_DONE:
        startNormal(loop);
        seekApples(loop, false, [] { return gameState.levelDone && gameState.level == 3; });
        reached = gameState.levelDone && gameState.level == 3;
        for (int i = 0; i < 5; ++i) loop.frame(1, 40);
        break;
    }
    releaseArrows(loop.keys);
    return reached;
}
