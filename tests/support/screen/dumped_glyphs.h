// SPDX-License-Identifier: MIT
// dumped_glyphs.h: the glyphs the Windows build prints with, as GlyphDump.exe draws them (see
// tests/windows/helpers/glyph_dump.cpp for its image and table), for the glyph reader.
#pragma once

#include "glyph_reader.h"

#include <string>

// Fills `glyphs` from <name>.pgm and <name>.txt: each glyph's ink from its cell, its advance as
// its display list moves the pen. False, with the reason in `error`, when they cannot be read.
bool loadDumpedGlyphs(const std::string& name, GlyphSet* glyphs, std::string* error);
