// SPDX-License-Identifier: MIT
// freetype_glyphs.h: the glyphs the Linux build of the game prints with.
//
// The stand-in rasterises bold "Times New Roman" at an em height of 16 pixels with FreeType in
// monochrome, from the font file fontconfig matches (Liberation Serif Bold with
// fonts-liberation). This loader does the same, independently of the game's code, so that a
// test reading the screen with these glyphs also checks what the game drew.
#pragma once

#include "glyph_reader.h"

#include <string>

// Fills `glyphs` with codes 32..127 of the font; false, with the reason in `error`, when no
// font matches or FreeType cannot load it.
bool loadFreeTypeGlyphs(GlyphSet* glyphs, std::string* error, const char* face = "Times New Roman",
                        int weight = 700, int emPixels = 16);

// The game's glyphs, loaded once per process. When they cannot be had the reason goes to
// standard error and the set stays empty, so every line with ink fails to read.
const GlyphSet& gameGlyphs();
