// SPDX-License-Identifier: MIT
// glyph_reader.h: reads a line of the game's bitmap text back from a picture, glyph by glyph.
//
// The game prints every line with one fixed one-bit bitmap per character code 32..127: each
// glyph is drawn with its origin on the baseline at the pen position, then the pen moves right
// by the glyph's advance. Given the same 96 bitmaps, a line on the screen can be read back
// exactly: no guessing, no thresholds on likeness.
//
// The reader does not care where the bitmaps come from. Build a GlyphSet by filling its 96
// Glyph records (from FreeType, from a dump of another platform's font, from a hand-drawn
// table), then call readLine on an InkImage of the picture.
//
//   GlyphSet font;                                     // or loadFreeTypeGlyphs(...)
//   font.glyph('A') = Glyph::fromRows({"..#..", ".#.#.", "#####", "#...#"}, 0, 4, 6);
//   InkImage ink(width, height);                       // rows from the top
//   ink.set(x, y, Ink::Inked);                          // or Ink::Unknown where it cannot tell
//   LineReading line = readLine(font, ink, area, penX, baselineY);
//   if (!line.ok) puts(line.error.c_str()); else puts(line.text.c_str());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One character's bitmap and metrics, in pixels.
struct Glyph {
    int width = 0;    // bitmap columns
    int height = 0;   // bitmap rows
    int left = 0;     // from the pen to the bitmap's first column (may be negative)
    int top = 0;      // from the baseline up to the bitmap's top row: row r of the bitmap lies
                      // top - 1 - r rows above the baseline row (the row a flat letter stands on)
    int advance = 0;  // how far the pen moves after the glyph
    std::vector<uint8_t> ink;  // width * height, rows from the top, 1 where the glyph inks

    bool inked(int column, int row) const
    {
        return ink[static_cast<size_t>(row) * width + column] != 0;
    }
    // A glyph from text rows, top row first, '#' for ink and anything else for none; all rows
    // as wide as the first.
    static Glyph fromRows(const std::vector<std::string>& rows, int left, int top, int advance);
    // A glyph from one byte per pixel (rows from the top, `stride` bytes apart); a byte at or
    // above `threshold` is ink.
    static Glyph fromBytes(const uint8_t* pixels, int width, int height, int stride, int left,
                           int top, int advance, uint8_t threshold = 128);
};

// The glyphs of character codes 32..127. Codes outside that range have no glyph.
class GlyphSet {
public:
    static const int FIRST = 32;
    static const int COUNT = 96;

    Glyph& glyph(int code) { return glyphs_[code - FIRST]; }
    const Glyph& glyph(int code) const { return glyphs_[code - FIRST]; }
    // The highest row above and the lowest row below the baseline any glyph inks (0 for none).
    int ascent() const;
    int descent() const;
    // How far any glyph's ink reaches left of its pen position (0 or more).
    int overhang() const;
    // The width of a text printed with these glyphs: the sum of the advances.
    int advanceOf(const std::string& text) const;

private:
    Glyph glyphs_[COUNT];
};

// What a picture shows at one pixel, as far as text goes.
enum class Ink : uint8_t {
    Blank,    // no text ink here
    Inked,    // text ink
    Unknown,  // covered by something else (a sphere): text may or may not be under it
};

// A picture reduced to ink, rows from the top.
struct InkImage {
    int width = 0;
    int height = 0;
    std::vector<Ink> pixels;

    InkImage() = default;
    InkImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Ink::Blank) {}
    Ink at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, Ink ink) { pixels[static_cast<size_t>(y) * width + x] = ink; }
};

// A rectangle of pixels, x0 <= x < x1, y0 <= y < y1, rows from the top.
struct InkArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct LineReading {
    bool ok = false;
    std::string text;  // the characters read (no trailing blanks: they ink nothing)
    int penX = 0;      // where the line was found to start, and its baseline row
    int baselineY = 0;
    std::string error;  // when !ok: what could not be read and where
};

// Reads the one line of text inside `area` whose pen starts near column penX on baseline row
// baselineY (within `slack` pixels either way; the rounding of raster positions differs
// between drivers). Every inked pixel inside the area must be drawn by the glyphs read, and
// every pixel a glyph inks must be inked (or Unknown) in the picture; no glyph may reach out
// of the area. Blanks ink nothing, so a line reads from its first ink to its last; an area
// without ink reads as "". Ink that no glyph accounts for is an error
// naming the pixel and the text read up to it. Glyphs that draw the same (same ink, offsets
// and advance) read as the lowest of their codes; two different texts that both explain the
// ink are an error too.
LineReading readLine(const GlyphSet& glyphs, const InkImage& image, const InkArea& area, int penX,
                     int baselineY, int slack = 2);

// Whether `text`, printed with its pen within `slack` pixels of (penX, baselineY), explains
// the ink inside `area` exactly as readLine requires. Unlike readLine it can tell a line that
// a sphere partly covers: the covered pixels are only checked to be possible.
bool lineShows(const GlyphSet& glyphs, const InkImage& image, const InkArea& area, int penX,
               int baselineY, const std::string& text, int slack = 2);
