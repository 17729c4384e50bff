// SPDX-License-Identifier: MIT
// glyph_reader_test.cpp: the line reader on hand-drawn glyphs, without a display.
#include <gtest/gtest.h>

#include "glyph_reader.h"

namespace {

// Three glyphs of a tiny font: 'I', 'L' (which holds an 'I' in it) and 'o'; a blank space.
GlyphSet tinyFont()
{
    GlyphSet font;
    font.glyph(' ') = Glyph::fromRows({}, 0, 0, 3);
    font.glyph('I') = Glyph::fromRows({"#", "#", "#", "#"}, 1, 4, 3);
    font.glyph('L') = Glyph::fromRows({"#..", "#..", "#..", "###"}, 1, 4, 5);
    const uint8_t o[] = {0, 255, 0, 255, 0, 255, 0, 255, 0};
    font.glyph('o') = Glyph::fromBytes(o, 3, 3, 3, 0, 3, 4);
    // A glyph reaching left of its pen.
    font.glyph('j') = Glyph::fromRows({"..#", "..#", "..#", "###"}, -1, 3, 3);
    return font;
}

// Draws a text with the font as the game does: each glyph at the pen, then the pen advances.
void stamp(const GlyphSet& font, InkImage* image, const std::string& text, int pen, int baseline)
{
    for (unsigned char c : text) {
        const Glyph& g = font.glyph(c);
        for (int r = 0; r < g.height; ++r) {
            for (int col = 0; col < g.width; ++col) {
                if (g.inked(col, r))
                    image->set(pen + g.left + col, baseline - (g.top - 1) + r, Ink::Inked);
            }
        }
        pen += g.advance;
    }
}

const InkArea wholeLine{0, 0, 40, 10};

TEST(GlyphReader, ReadsWhatWasDrawnAndWhereItStarts)
{
    GlyphSet font = tinyFont();
    const char* texts[] = {"I", "L", "LIL", "I oL", "Lj", "jo", "o  I"};
    for (const char* text : texts) {
        for (int shift : {-2, 0, 1, 2}) {
            InkImage image(40, 10);
            stamp(font, &image, text, 5 + shift, 6);
            LineReading line = readLine(font, image, wholeLine, 5, 6);
            ASSERT_TRUE(line.ok) << text << ": " << line.error;
            EXPECT_EQ(line.text, text) << "drawn " << shift << " columns off";
            EXPECT_EQ(line.penX, 5 + shift) << text;
            EXPECT_EQ(line.baselineY, 6) << text;
        }
    }
    InkImage empty(40, 10);
    LineReading none = readLine(font, empty, wholeLine, 5, 6);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.text, "");
}

TEST(GlyphReader, InkNoGlyphExplainsIsAnErrorThatSaysWhere)
{
    GlyphSet font = tinyFont();
    InkImage image(40, 10);
    stamp(font, &image, "LI", 5, 6);
    image.set(13, 4, Ink::Inked);  // a stray pixel right of the 'I'
    LineReading line = readLine(font, image, wholeLine, 5, 6);
    EXPECT_FALSE(line.ok);
    EXPECT_NE(line.error.find("(13, 4)"), std::string::npos) << line.error;
    EXPECT_NE(line.error.find("\"LI\""), std::string::npos) << line.error;

    // A glyph with a pixel missing is no glyph either: an 'L' without its foot's end.
    InkImage broken(40, 10);
    stamp(font, &broken, "L", 5, 6);
    broken.set(8, 6, Ink::Blank);
    line = readLine(font, broken, wholeLine, 5, 6);
    EXPECT_FALSE(line.ok) << "read " << line.text;

    // A line too far from where it was looked for is not found.
    InkImage far(40, 10);
    stamp(font, &far, "LI", 10, 6);
    EXPECT_FALSE(readLine(font, far, wholeLine, 5, 6).ok);
}

TEST(GlyphReader, CoveredPixelsMayHideInkButNotInventIt)
{
    GlyphSet font = tinyFont();
    InkImage image(40, 10);
    stamp(font, &image, "LoL", 5, 6);
    // A sphere over the middle of the 'o': ink or not, it cannot be told.
    for (int y = 0; y < 10; ++y) {
        image.set(11, y, Ink::Unknown);
    }
    LineReading line = readLine(font, image, wholeLine, 5, 6);
    ASSERT_TRUE(line.ok) << line.error;
    EXPECT_EQ(line.text, "LoL");
    EXPECT_TRUE(lineShows(font, image, wholeLine, 5, 6, "LoL"));
    EXPECT_FALSE(lineShows(font, image, wholeLine, 5, 6, "LIL"));
    EXPECT_FALSE(lineShows(font, image, wholeLine, 5, 6, "Lo"));

    // When the cover leaves two readings open, the reader says so instead of choosing.
    InkImage hidden(40, 10);
    stamp(font, &hidden, "L I", 5, 6);
    for (int x = 9; x < 16; ++x) {
        for (int y = 0; y < 10; ++y) hidden.set(x, y, Ink::Unknown);
    }
    line = readLine(font, hidden, wholeLine, 5, 6);
    EXPECT_FALSE(line.ok) << "read " << line.text;
    EXPECT_TRUE(lineShows(font, hidden, wholeLine, 5, 6, "L I"));
    EXPECT_TRUE(lineShows(font, hidden, wholeLine, 5, 6, "L"));
    EXPECT_FALSE(lineShows(font, hidden, wholeLine, 5, 6, "I I"));
}

TEST(GlyphReader, GlyphsThatDrawTheSameReadAsTheLowestCode)
{
    GlyphSet font = tinyFont();
    font.glyph('l') = font.glyph('I');
    InkImage image(40, 10);
    stamp(font, &image, "lL", 5, 6);
    LineReading line = readLine(font, image, wholeLine, 5, 6);
    ASSERT_TRUE(line.ok) << line.error;
    EXPECT_EQ(line.text, "IL");
}

}  // namespace
