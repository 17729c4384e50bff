// SPDX-License-Identifier: MIT
// picture.h: the tests' one image type, and reading it as a player looks at the game: coloured
// spheres on the playfield grid and white text ink (where things lie: game_geometry.h).
#pragma once

#include "game_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture of a window (a screenshot, or a frame read back from GL): width x height pixels of
// 3 bytes (red, green, blue), rows from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Shot& other) const
    {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
    const uint8_t* at(int x, int y) const
    {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

// The colours the game draws with; lit spheres keep at least half of their colour (the ambient
// part), so each class is told apart by which channels are strong.
// DeepRed is the unmixed red of a segment's rim (no white added by a head drawn there).
enum class Colour { White, Green, Yellow, Red, DeepRed };
bool isColour(const uint8_t* pixel, Colour colour);

// The colour classes of every pixel of a shot, worked out once: bit (1 << colour) for each
// class the pixel belongs to, and INK_BIT for white text ink.
struct ColourMap {
    static const uint8_t INK_BIT = 0x80;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;

    bool has(int x, int y, Colour colour) const
    {
        return bits[static_cast<size_t>(y) * width + x] & (1u << static_cast<int>(colour));
    }
    bool ink(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] & INK_BIT; }
};
ColourMap classify(const Shot& shot);

// A rectangle of pixels, x0 <= x < x1, y0 <= y < y1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A connected patch of one colour.
struct Blob {
    double centreX = 0;  // centroid, in pixels
    double centreY = 0;
    int area = 0;
    Box bounds;
};
// The 4-connected patches of a colour with at least minArea pixels, the largest first.
std::vector<Blob> findBlobs(const ColourMap& map, Colour colour, int minArea);

// Cells of the playfield (also those on the border lines) whose sphere shows the colour: the
// disc of 0.6 sphere radii around the cell's projected centre is at least `fill` of that colour.
std::vector<FieldCell> cellsShowing(const ColourMap& map, const Projection& view, Colour colour,
                                    double fill = 0.7);

// The share of the colour among the pixels of the ring between inner and outer sphere radii
// around a cell's projected centre.
double ringShare(const ColourMap& map, const Projection& view, const FieldCell& cell, Colour colour,
                 double inner, double outer);

// The box a sphere of radius 0.25 at a cell covers on the screen, grown by `margin` pixels.
Box sphereBox(const Projection& view, const FieldCell& cell, int margin = 3);

// Text ink: white pixels inside `area`, leaving out every pixel inside one of the masks.
int countInk(const ColourMap& map, const Box& area, const std::vector<Box>& masks = {});
// The right-most column with ink inside `area` (masks left out), or -1 when there is none.
int inkRightEdge(const ColourMap& map, const Box& area, const std::vector<Box>& masks = {});
// Pixels that are not black (any channel above 40) in the whole shot.
int litPixels(const Shot& shot);
