// SPDX-License-Identifier: MIT
// game_screen.h: what a picture of the game shows a player: which screen the overlay is on,
// where the head, the body and the apples are, and what its lines of text read, glyph by glyph
// with the glyphs the game prints with (its target's: FreeType's on Linux, Windows' own under
// Wine).
#pragma once

#include "glyph_reader.h"
#include "picture.h"

#include <string>
#include <vector>

// Which screen the overlay shows, told by the rows of its blocks that carry ink.
enum class GameScreen { SkillMenu, Death, Pause, LevelDone, Running, Other };
const char* screenName(GameScreen screen);

// What one picture shows of the game.
struct SceneView {
    GameScreen screen = GameScreen::Other;
    bool hasHead = false;
    FieldCell head;
    bool hasApple = false;
    FieldCell apple;
    bool hasBonus = false;        // a yellow sphere besides the apple (an apple on a segment shows
    FieldCell bonus;              // yellow too: it counts as the apple when no green apple shows)
    std::vector<FieldCell> body;  // cells showing a red segment
};

// Where the overlay prints: the ink band of the heads-up line at playfield height y (its text
// starts at HEADS_UP_X on the text plane and runs to the window's edge), and of a block line at
// height y (starting at BLOCK_X, as long as the longest block line).
Box hudRow(const Projection& view, double y);
Box blockRow(const Projection& view, double y);
// Boxes around everything coloured and the white head, to keep spheres out of ink counts.
std::vector<Box> sphereMasks(const ColourMap& map, const Projection& view);
// Text ink in a box, spheres left out.
int inkIn(const Shot& shot, const Projection& view, const Box& area);
// Text rows count as printed from this many ink pixels on.
constexpr int INK_PRESENT = 25;

GameScreen readScreen(const Shot& shot, const Projection& view);
SceneView readScene(const Shot& shot, const Projection& view);

// The overlay's text as ink: white pixels, with the pixels around spheres marked as unknown
// (text over a sphere cannot be told from it).
InkImage textInk(const Shot& shot, const Projection& view);

// Where a line printed at (x, y) of the text plane starts, its baseline row and the band its
// glyphs can ink.
struct LinePlace {
    int penX = 0;
    int baseline = 0;
    InkArea area;
};
LinePlace hudLinePlace(const GlyphSet& glyphs, const Projection& view, double y);
LinePlace blockLinePlace(const GlyphSet& glyphs, const Projection& view, double y);

// The heads-up line at height y, and the block line at height y.
LineReading readHudLine(const GlyphSet& glyphs, const Shot& shot, const Projection& view, double y);
LineReading readBlockLine(const GlyphSet& glyphs, const Shot& shot, const Projection& view,
                          double y);
// Whether the block line at height y shows exactly `text` (also where a sphere covers part of
// it); *reading says what it reads otherwise.
bool blockLineShows(const GlyphSet& glyphs, const Shot& shot, const Projection& view, double y,
                    const std::string& text, LineReading* reading);

// A text as the glyphs print it: a space whose glyph moves the pen nowhere vanishes.
std::string asPrinted(const GlyphSet& glyphs, const std::string& text);

// The seven heads-up values as the screen shows them.
struct HeadsUp {
    bool ok = false;
    int fps = 0, points = 0, snakes = 0, level = 0, best = 0, applesLeft = 0, apples = 0;
    std::string lines[HEADS_UP_LINES];  // what each line reads
    std::string error;  // the first line that does not read as its label and a number
};
HeadsUp readHeadsUp(const GlyphSet& glyphs, const Shot& shot, const Projection& view);
// The lines as read, for failure messages: "FPS: 60 | Points: 10 | ...".
std::string describe(const HeadsUp& hud);

// The game sets its viewport for the 800 x 600 client area it asks for, and OpenGL keeps it at
// the bottom-left corner. Where the screen leaves the client area less height (a framed window
// on a screen of its size, or a fallback window whose frame lies within 800 x 600), the picture
// is read as drawn: the rows the client area lacks at the top are added, black. (The shot may
// also miss rows at the bottom, where the window reaches past the screen.)
Shot asDrawnFor800x600(const Shot& shot, int clientHeight);

// The window row the drawn-frame test reads: just below the centre, clear of the menu's text.
int drawnFrameRow(const Projection& view);
// True when the picture shows a frame the game has drawn: the border's left and right lines
// white on the row drawnFrameRow, which is otherwise mostly black. A window not yet drawn shows
// black or the server's background weave. The picture may be a strip of the window whose first
// row is the window's row `firstRow` (a strip is quick enough to poll).
bool showsDrawnFrame(const Shot& shot, const Projection& view, int firstRow = 0);
