// SPDX-License-Identifier: MIT
// render.h: the OpenGL scene, the bitmap-text overlay and the game's start-up and shutdown.
//
// setUpScene gives a new rendering context its light, material and depth state once per game
// start-up. drawFrame (a game hook) clears, draws the border, the apples and the snake with
// additive blending and lighting, then the heads-up display and the current screens' texts in
// the plane one unit in front of the playfield. Everything is immediate mode; only the font's
// glyphs live in display lists, built by createTextFont once per rendering context and given
// back by destroyTextFont. initGame and shutdownGame, the game hooks around each window, sit
// here because they build and free the renderer's resources besides starting the rules.
#pragma once

#include "shell/game_window.h"

// ---------------------------------------------------------------- start-up and shutdown hooks

// Starts a new game on the skill menu at Easy, after every creation of the window: keeps the
// window and key table, builds the font, seeds the generator, loads the high score, resets the
// game, makes the apple quadric, sets up the scene and places the snake. Always 1.
int initGame(GameWindow* window, int* keyTable);
// Before the window closes: gives back the font's lists and the apple quadric.
void shutdownGame();

// ---------------------------------------------------------------- scene and text

// Light 0's position: (0, 1, 2), positional.
extern const GLfloat lightPosition[4];

// Whether the snake's spheres are drawn with their back faces culled (true, the game's setting).
// The hidden half of a sphere adds nothing to the picture but costs as much to rasterise; only
// the benchmark and the tests turn this off, to compare the frame with and without culling.
extern bool cullSnakeBackFaces;

// Light, material, clear, depth and shading state; lighting ends off.
void setUpScene();
// The frame: scene, then the text overlay; the shell swaps the buffers after it.
void drawFrame();
// The frame's steps in drawing order; drawFrame runs them one after another, and a benchmark
// may run them singly to see where the time goes.
enum FrameStep {
    FRAME_CLEAR,
    FRAME_BORDER,
    FRAME_APPLES,
    FRAME_SNAKE,
    FRAME_TEXT,
    FRAME_STEP_COUNT
};
extern const char* const frameStepNames[FRAME_STEP_COUNT];
void drawFrameStep(int step);
// The white playfield outline x -7..5, y -6..6.
void drawBorder();
// The green apple, and the yellow bonus apple while it shows.
void drawApples();

// First of the 96 glyph lists (codes 32..127); 0 until the first font is built.
extern GLuint fontBase;

// Builds the glyph lists of bold "Times New Roman" at 16 pixels for the current context.
void createTextFont(HDC deviceContext);
// Deletes the glyph lists of the current context's font and sets fontBase back to 0.
void destroyTextFont();
// Formats one line (printf rules, cut at 255 characters) and draws it at the raster position;
// a null format draws nothing.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
void printText(const char* format, ...);
// The heads-up display and the texts of every screen whose flag is set.
void drawTextOverlay();
