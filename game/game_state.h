// SPDX-License-Identifier: MIT
// game_state.h: the game's rules - state record, frame update, pickups, high score, new game.
//
// All of the rules' state lives in the one GameState `gameState` and a few globals beside it.
// The shell calls the game's hooks (GameHooks, shell/game_window.h): initGame (render/) starts
// a new game on the skill menu; updateFrame runs, in a fixed order, the FPS counter, the level check, the keys of every
// screen whose flag is set, the snake's steering and step and the bonus timer while playing,
// and last the collision test; drawFrame (render/) shows the result. Keys are read by level
// from the shell's key table through hostKeys. Nothing here knows about windows or SDL.
#pragma once

#include "game/snake.h"
#include "shell/game_window.h"

// Skills: step interval and level award differ.
enum {
    SKILL_EASY = 1,    // 0.25 s, no award; only the start-up sets it
    SKILL_NORMAL = 2,  // 0.1 s, 100 x level
    SKILL_HARD = 3,    // 0.05 s, 200 x level
    SKILL_EXPERT = 4   // 0.03 s, 4000 x level
};

class GameState {
public:
    bool playing;       // the snake runs
    bool dead;          // death (or game over when snakes is 0) screen
    bool levelDone;     // level-complete screen
    bool skillMenu;     // skill menu screen
    bool bonusVisible;  // the bonus apple shows and can be eaten
    float appleX;       // the apple's cell
    float appleY;
    float bonusX;  // the bonus apple's cell
    float bonusY;
    int points;               // score of the current game
    int applesNeeded;         // apples the level asks for
    int applesEaten;          // apples eaten in this level
    float startInterval;      // step interval at start-up: 0.25 s
    int skill;                // SKILL_EASY .. SKILL_EXPERT
    int level;                // current level, from 1
    int snakes;               // snakes in reserve
    bool paused;              // pause screen
    GLUquadric* appleSphere;  // quadric both apples are drawn with

    // Completes the level once applesEaten equals applesNeeded: award, next level, extra snake.
    void checkLevelComplete();
    // Runs the bonus apple's 10 s wait and 3 s show on playing time.
    void updateBonusApple(float elapsedMs);
};

// ---------------------------------------------------------------- globals

extern GameState gameState;
extern GameWindow* hostWindow;  // the shell's window, for requestQuit
extern int* hostKeys;           // the shell's key table, 256 entries
extern float bonusClock;        // playing seconds towards the bonus apple's next show
extern float bonusShownClock;   // seconds the bonus apple has been showing

extern float fpsFrames;    // frames since the last refresh of fpsValue
extern float fpsLastTime;  // seconds (of the tick count) of the last refresh
extern float fpsValue;     // frames of the last measuring period, shown on screen

extern int highScore;  // the best score, kept in "Highscore.hsc"

// ---------------------------------------------------------------- what the rules read

// Beside the key table and the elapsed time, the rules read the tick count and the score file,
// and write that file. They do it through this record: a null entry is the platform's own
// (GetTickCount, loadHighScore, saveHighScore), so a zeroed record is a game as it is played.
// A journal (game/journal.h) puts its own entries here to record what is read or to serve it
// back; the rules never know which of the three they run under.
struct HostServices {
    DWORD (*tickCount)();  // the tick count, milliseconds since the system started
    void (*loadScore)();   // sets highScore from the score file at a start-up
    void (*saveScore)();   // keeps highScore in the score file
};
extern HostServices hostServices;

// The tick count, the score file's load and its save, through hostServices.
DWORD hostTickCount();
void hostLoadScore();
void hostSaveScore();

// ---------------------------------------------------------------- random cells

// The game's own generator: the Windows C runtime's rand rule, so placements repeat per seed.
void gameSrand(unsigned int seed);
int gameRand();  // 0 .. 32767

struct Cell {
    float x;
    float y;
};

// A random apple cell: x in -6.0 .. 3.5, y in -5.0 .. 4.5, on the 0.5 grid; x drawn first.
Cell randomCell();

// ---------------------------------------------------------------- new game

// Sets every field of gameState for a new game waiting on the skill menu at Easy: the apple's
// and then the bonus apple's cell from randomCell, level 1, 5 apples to eat, 5 snakes. The
// quadric and the clocks beside the record are left alone.
void resetGameState();

// The rules' part of a start-up, without a window: startNewGame seeds the generator with the
// tick count, loads the high score and resets the game state; placeStartingSnake puts the snake
// at the centre heading up. initGame (render/) runs the first between the font and the apple
// quadric and the second after the scene's set-up; a replay without a window runs both alone.
void startNewGame();
void placeStartingSnake();
// The start-up hook of a game on the rules alone (a replay without a window, the rules' tests):
// keeps the window and the key table, then both parts above; always 1.
int startRulesAlone(GameWindow* window, int* keyTable);

// The generator's state, for the digest of the rules' state (game/journal.h).
unsigned int gameRandomState();

// ---------------------------------------------------------------- update and collisions

// The frame update hook: the elapsed milliseconds since the previous frame pass.
void updateFrame(DWORD elapsedMs);

// Refreshes fpsValue once more than a second of tick count has passed.
void updateFpsCounter();

// Eats apples, ends the snake at the border or on its own body.
void checkCollisions();

// ---------------------------------------------------------------- high score

// The file's name; it lies in the working directory.
extern const char highScoreFileName[];  // "Highscore.hsc"

// Reads the best score; keeps highScore when the file holds no number or cannot be read.
void loadHighScore();
// Writes highScore as "%d\n"; the previous file survives a failed write.
void saveHighScore();
