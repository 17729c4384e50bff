// SPDX-License-Identifier: MIT
// freetype_glyphs.cpp: fontconfig finds the face, FreeType draws each glyph in one bit per pixel.
#include "freetype_glyphs.h"

#include <cstdio>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The file fontconfig picks for a scalable face of that family and weight.
bool matchFile(const char* family, int weight, std::string* path, int* index)
{
    // Each call builds and destroys its own fontconfig configuration, so no state is shared
    // between calls.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // FC_WEIGHT uses fontconfig's own scale, so the OpenType weight (700 for bold) is converted
    // first.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The config and default substitutions fill in the pattern's unset properties, which
    // FcFontMatch expects before matching.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match) {
        FcChar8* file = nullptr;
        // The file name is owned by `match`, so it is copied into *path before `match` is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            *path = reinterpret_cast<const char*>(file);
            // A match that carries no face index is read as index 0, the file's first face.
            if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace

bool loadFreeTypeGlyphs(GlyphSet* glyphs, std::string* error, const char* face, int weight,
                        int emPixels)
{
    std::string path;
    int index = 0;
    if (!matchFile(face, weight, &path, &index)) {
        *error = std::string("no font matches \"") + face + "\"";
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType cannot be set up";
        return false;
    }
    FT_Face ftFace = nullptr;
    // A pixel width of 0 makes FreeType use the height for both, so emPixels sets the em square.
    if (FT_New_Face(library, path.c_str(), index, &ftFace) != 0 ||
        FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(emPixels)) != 0) {
        *error = "cannot load " + path + " at " + std::to_string(emPixels) + " pixels";
        // Only a face that was created is released, but the library is released on every failing
        // path.
        if (ftFace) FT_Done_Face(ftFace);
        FT_Done_FreeType(library);
        return false;
    }
    for (int code = GlyphSet::FIRST; code < GlyphSet::FIRST + GlyphSet::COUNT; ++code) {
        // A code whose glyph fails to load or render keeps a default-constructed Glyph, so every
        // code from FIRST to FIRST + COUNT - 1 still gets an entry.
        Glyph g;
        // A code that the font lacks maps to glyph index 0, the font's missing-glyph shape, which
        // is then loaded like any other glyph.
        FT_UInt glyphIndex = FT_Get_Char_Index(ftFace, static_cast<FT_ULong>(code));
        if (FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_TARGET_MONO) == 0 &&
            FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_MONO) == 0) {
            const FT_GlyphSlot slot = ftFace->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            g.width = static_cast<int>(bitmap.width);
            g.height = static_cast<int>(bitmap.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // advance.x is in 26.6 fixed point, so shifting right by 6 drops the fraction: 640
            // becomes 10 pixels.
            g.advance = static_cast<int>(slot->advance.x >> 6);
            g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
            // Only the pitch's magnitude is used, as the byte distance from one row to the next.
            int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
            for (int r = 0; r < g.height; ++r) {
                const unsigned char* row = bitmap.buffer + static_cast<size_t>(r) * pitch;
                for (int c = 0; c < g.width; ++c) {
                    // In mono mode each byte holds eight pixels, most significant bit first, so
                    // column 10 is bit 5 of byte 1. Any other pixel mode is read as one byte per
                    // pixel, inked from 128 up.
                    bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((row[c / 8] >> (7 - c % 8)) & 1) != 0
                                  : row[c] >= 128;
                    g.ink[static_cast<size_t>(r) * g.width + c] = on ? 1 : 0;
                }
            }
        }
        glyphs->glyph(code) = g;
    }
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return true;
}

const GlyphSet& gameGlyphs()
{
    // These function-local statics are shared by every caller. `loaded` is set before loading, so
    // a failed load is not tried again.
    static GlyphSet glyphs;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        std::string error;
        if (!loadFreeTypeGlyphs(&glyphs, &error)) {
            // After a failure the set is left as a fresh, empty GlyphSet.
            glyphs = GlyphSet();
            std::fprintf(stderr, "the game's glyphs cannot be loaded: %s\n", error.c_str());
        }
    }
    return glyphs;
}
