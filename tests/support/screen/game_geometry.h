// SPDX-License-Identifier: MIT
// game_geometry.h: where the game puts things, as the tests know it from the game's own
// description: the playfield and its cells, the camera's projection from playfield units to
// window pixels, and the rows where the overlay prints. Written here once, never taken from
// render/: a test that borrowed the renderer's numbers could not catch them wrong.
#pragma once

#include <string>

// The playfield: the border runs along x = -7 and x = 5, y = -6 and y = 6; the head lives on
// the 0.5 grid inside it (x from -6.5 to 4.5, y from -5.5 to 5.5: 23 cells each way).
constexpr double FIELD_LEFT = -7.0;
constexpr double FIELD_RIGHT = 5.0;
constexpr double FIELD_BOTTOM = -6.0;
constexpr double FIELD_TOP = 6.0;
constexpr double CELL_SIZE = 0.5;
constexpr double SPHERE_RADIUS = 0.25;
constexpr int FIELD_CELLS = 23;  // columns and rows where the head lives
// The border's four corners: top left, top right, bottom left, bottom right.
constexpr double BORDER_CORNERS[4][2] = {{FIELD_LEFT, FIELD_TOP},
                                         {FIELD_RIGHT, FIELD_TOP},
                                         {FIELD_LEFT, FIELD_BOTTOM},
                                         {FIELD_RIGHT, FIELD_BOTTOM}};
// Where an apple may lie: the game draws its cells from x = -6 to 3.5 and y = -5 to 4.5.
constexpr double APPLE_LEFT = -6.0;
constexpr double APPLE_RIGHT = 3.5;
constexpr double APPLE_BOTTOM = -5.0;
constexpr double APPLE_TOP = 4.5;

// The camera: a vertical field of view of 45 degrees, near 1, far 100; the playfield plane 16
// units in front of it and the text plane one unit nearer.
constexpr double FIELD_OF_VIEW_DEGREES = 45.0;
constexpr double PLAYFIELD_DISTANCE = 16.0;
constexpr double TEXT_DISTANCE = 15.0;

// The overlay's lines on the text plane: the HEADS_UP_LINES heads-up lines start at x = 5 (there is no
// line at 0.5 and -0.5); the screens' block lines start at x = -6, at the heights 3 to -3.
constexpr int HEADS_UP_LINES = 7;
constexpr int BLOCK_LINES = 7;
constexpr double HEADS_UP_X = 5.0;
constexpr double HEADS_UP_ROWS[HEADS_UP_LINES] = {5.5, 4.5, 3.5, 2.5, 1.5, -1.5, -2.5};
constexpr const char* HEADS_UP_LABELS[HEADS_UP_LINES] = {
    "FPS: ", "Points: ", "Snakes: ", "Level: ", "Highscore: ", "Apples left: ", "Apples: "};
constexpr double BLOCK_X = -6.0;
constexpr double BLOCK_ROWS[BLOCK_LINES] = {3, 2, 1, 0, -1, -2, -3};

// A playfield cell: x and y in playfield units, on the 0.5 grid.
struct FieldCell {
    float x = 0;
    float y = 0;
    bool operator==(const FieldCell& other) const { return x == other.x && y == other.y; }
    bool operator!=(const FieldCell& other) const { return !(*this == other); }
};
std::string describe(const FieldCell& cell);
// True for a cell where the head lives: strictly inside the border.
inline bool fieldContains(const FieldCell& c)
{
    return c.x > FIELD_LEFT && c.x < FIELD_RIGHT && c.y > FIELD_BOTTOM && c.y < FIELD_TOP;
}

// The game's projection for a viewport of width x height pixels filling the window: the field
// of view above, the aspect width / height.
struct Projection {
    int width = 800;
    int height = 600;

    // Pixel position (from the window's top-left corner) of the playfield point (x, y) lying
    // z units in front of the playfield plane (z = 1: the text plane).
    void toScreen(double x, double y, double z, double* px, double* py) const;
    // The playfield point on the plane z = 0 that a pixel position shows, before snapping.
    void toPlayfield(double px, double py, double* x, double* y) const;
    // The cell on the 0.5 grid nearest to what a pixel position shows.
    FieldCell cellAt(double px, double py) const;
    // Pixels per playfield unit on the playfield plane.
    double pixelsPerUnit() const;
};
