// SPDX-License-Identifier: MIT
// dumped_glyphs.cpp: reads GlyphDump.exe's image and table into a GlyphSet.
#include "dumped_glyphs.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The layout GlyphDump.exe draws: 16 cells of 32 x 32 to a row, the pen 4 pixels from a cell's
// left edge, the baseline 8 pixels above its bottom edge.
const int cell = 32;
const int columns = 16;
const int penOffset = 4;
const int baselineOffset = 8;

}  // namespace

bool loadDumpedGlyphs(const std::string& name, GlyphSet* glyphs, std::string* error)
{
    std::ifstream image(name + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    image >> magic >> width >> height >> maximum;
    // Skips the single whitespace byte after the maximum, where the binary pixels begin.
    image.get();
    if (magic != "P5" || width != cell * columns || height != cell * GlyphSet::COUNT / columns ||
        maximum != 255) {
        *error = "no glyph image " + name + ".pgm of the expected size";
        return false;
    }
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
    // Fails when the file holds fewer than width x height bytes.
    if (!image.read(reinterpret_cast<char*>(grey.data()), static_cast<long>(grey.size()))) {
        *error = name + ".pgm is cut short";
        return false;
    }

    std::ifstream table(name + ".txt");
    std::string line;
    int advances = 0;
    *glyphs = GlyphSet();
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string kind;
        int code = 0, gdi = 0;
        double listAdvance = 0;
        // Lines that are not "glyph" lines, or whose code is outside the set, are skipped and not
        // counted.
        if (!(fields >> kind) || kind != "glyph" || !(fields >> code >> listAdvance >> gdi) ||
            code < GlyphSet::FIRST || code >= GlyphSet::FIRST + GlyphSet::COUNT) {
            continue;
        }
        int index = code - GlyphSet::FIRST;
        // For example, index 17 gives cell column 1 and row 1: x0 = y0 = 32, penX = 36 and
        // baseline = 32 + 31 - 8 = 55.
        int x0 = (index % columns) * cell, y0 = (index / columns) * cell;
        int penX = x0 + penOffset;
        int baseline = y0 + cell - 1 - baselineOffset;  // image row the glyph stands on
        int left = x0 + cell, right = -1, top = y0 + cell, bottom = -1;
        for (int y = y0; y < y0 + cell; ++y) {
            for (int x = x0; x < x0 + cell; ++x) {
                // A grey value of at least 128 counts as ink. The loop keeps the bounding box of
                // all ink in the cell.
                if (grey[static_cast<size_t>(y) * width + x] >= 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        Glyph glyph;
        glyph.advance = static_cast<int>(listAdvance);
        // right stays -1 when the cell has no ink, such as a space, and the glyph then keeps only
        // its advance.
        if (right >= 0) {
            // Passes the ink box with the image width as its row stride. The left bearing is taken
            // from the pen, and the height above the baseline is baseline - top + 1.
            glyph = Glyph::fromBytes(&grey[static_cast<size_t>(top) * width + left],
                                     right - left + 1, bottom - top + 1, width, left - penX,
                                     baseline - top + 1, static_cast<int>(listAdvance));
        }
        glyphs->glyph(code) = glyph;
        // Every accepted line counts, so a code listed twice counts twice and its later line wins.
        ++advances;
    }
    // The count must equal GlyphSet::COUNT exactly.
    if (advances != GlyphSet::COUNT) {
        *error = name + ".txt does not list the 96 glyphs";
        return false;
    }
    return true;
}
