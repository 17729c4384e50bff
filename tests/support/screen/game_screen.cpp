// SPDX-License-Identifier: MIT
// game_screen.cpp: the readings of a picture of the game: screen, scene, lines, heads-up values.
#include "game_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const int longestBlockLine = 300;  // pixels: 32 characters of the 16-pixel bold font

}  // namespace

const char* screenName(GameScreen screen)
{
    switch (screen) {
    case GameScreen::SkillMenu: return "skill menu";
    case GameScreen::Death: return "death screen";
    case GameScreen::Pause: return "pause screen";
    case GameScreen::LevelDone: return "level complete";
    case GameScreen::Running: return "running game";
    case GameScreen::Other: return "other screen";
    }
    // This is reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

Box hudRow(const Projection& view, double y)
{
    double px, py;
    view.toScreen(HEADS_UP_X, y, 1, &px, &py);
    // The box is a band 20 pixels high, from 15 rows above the projected point to 5 below it. It
    // starts 3 pixels left of the pen and runs to the window's right edge.
    return Box{static_cast<int>(px) - 3, static_cast<int>(py) - 15, view.width,
               static_cast<int>(py) + 5};
}

Box blockRow(const Projection& view, double y)
{
    double px, py;
    view.toScreen(BLOCK_X, y, 1, &px, &py);
    return Box{static_cast<int>(px) - 3, static_cast<int>(py) - 15,
               static_cast<int>(px) + longestBlockLine, static_cast<int>(py) + 5};
}

std::vector<Box> sphereMasks(const ColourMap& shot, const Projection& view)
{
    std::vector<Box> masks;
    // Coloured blobs of at least 12 pixels are masked with a 4-pixel margin. White spheres are
    // found as cells instead, because white pixels are also the text's ink.
    for (Colour colour : {Colour::Green, Colour::Yellow, Colour::Red}) {
        for (const Blob& blob : findBlobs(shot, colour, 12)) {
            masks.push_back(Box{blob.bounds.x0 - 4, blob.bounds.y0 - 4, blob.bounds.x1 + 4,
                                blob.bounds.y1 + 4});
        }
    }
    for (const FieldCell& cell : cellsShowing(shot, view, Colour::White)) {
        masks.push_back(sphereBox(view, cell, 4));
    }
    return masks;
}

namespace {

GameScreen screenOf(const ColourMap& map, const Projection& view, const std::vector<Box>& masks)
{
    bool ink[BLOCK_LINES];
    for (int i = 0; i < BLOCK_LINES; ++i) {
        // A block row counts as printed from INK_PRESENT ink pixels outside the masks. The pattern
        // of printed rows then picks the screen.
        ink[i] = countInk(map, blockRow(view, BLOCK_ROWS[i]), masks) >= INK_PRESENT;
    }
    bool r3 = ink[0], r2 = ink[1], r1 = ink[2], r0 = ink[3], m1 = ink[4], m2 = ink[5], m3 = ink[6];
    // The patterns are tried in this order and the first match wins. For example, rows 3 to 0 and
    // -2 inked with -3 blank is the skill menu whatever row -1 holds. No ink in any row means the
    // running game, and anything else is Other.
    if (r3 && r2 && r1 && r0 && m2 && !m3) return GameScreen::SkillMenu;
    if (!r3 && r2 && r1 && r0 && !m1 && !m2 && !m3) return GameScreen::Death;
    if (!r3 && !r2 && !r1 && r0 && m1 && !m2 && !m3) return GameScreen::Pause;
    if (!r3 && !r2 && !r1 && r0 && m1 && m3) return GameScreen::LevelDone;
    if (!r3 && !r2 && !r1 && !r0 && !m1 && !m2 && !m3) return GameScreen::Running;
    return GameScreen::Other;
}

}  // namespace

GameScreen readScreen(const Shot& shot, const Projection& view)
{
    // Both readScreen and inkIn classify the whole shot on every call.
    ColourMap map = classify(shot);
    return screenOf(map, view, sphereMasks(map, view));
}

int inkIn(const Shot& shot, const Projection& view, const Box& area)
{
    ColourMap map = classify(shot);
    return countInk(map, area, sphereMasks(map, view));
}

SceneView readScene(const Shot& shot, const Projection& view)
{
    SceneView scene;
    ColourMap map = classify(shot);
    scene.screen = screenOf(map, view, sphereMasks(map, view));
    scene.body = cellsShowing(map, view, Colour::Red, 0.6);
    // Segments lying on one another add up to a white centre in a deep red rim: body. (The
    // head over segments has a pink rim: white plus red.)
    std::vector<FieldCell> heads;
    // Each white cell becomes either body or a head candidate, so a cell is never both.
    for (const FieldCell& cell : cellsShowing(map, view, Colour::White)) {
        if (ringShare(map, view, cell, Colour::DeepRed, 0.7, 0.95) >= 0.3) {
            scene.body.push_back(cell);
        } else {
            heads.push_back(cell);
        }
    }
    // A head is reported only when exactly one white cell is left; none or several leave hasHead
    // false.
    if (heads.size() == 1) {
        scene.hasHead = true;
        scene.head = heads.front();
    }
    // This is a sphere's area in pixels. At 800 x 600: 3.14 · 0.0625 · 45.3² ≈ 402, so minArea is
    // 120 and smaller blobs are ignored.
    double sphereArea = 3.14159 * 0.25 * 0.25 * view.pixelsPerUnit() * view.pixelsPerUnit();
    int minArea = static_cast<int>(sphereArea * 0.3);
    std::vector<Blob> green = findBlobs(map, Colour::Green, minArea);
    if (!green.empty()) {
        scene.hasApple = true;
        // Only the first green blob is taken as the apple; any others are not reported.
        scene.apple = view.cellAt(green.front().centreX, green.front().centreY);
    }
    std::vector<Blob> yellow = findBlobs(map, Colour::Yellow, minArea);
    // With green present, or with no green and two or more yellows, the first yellow blob becomes
    // the bonus. In the latter case hasApple stays false.
    if (!scene.hasApple && yellow.size() == 1) {
        // The apple is always on the field: when no green shows, it lies on a segment, and the
        // green and the red sphere in one place add up to one yellow sphere.
        scene.hasApple = true;
        scene.apple = view.cellAt(yellow.front().centreX, yellow.front().centreY);
        scene.body.push_back(scene.apple);
    } else if (!yellow.empty()) {
        scene.hasBonus = true;
        scene.bonus = view.cellAt(yellow.front().centreX, yellow.front().centreY);
    }
    return scene;
}

InkImage textInk(const Shot& shot, const Projection& view)
{
    ColourMap map = classify(shot);
    InkImage image(shot.width, shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (map.ink(x, y)) image.set(x, y, Ink::Inked);
        }
    }
    for (const Box& mask : sphereMasks(map, view)) {
        // Masks are clipped to the picture. Masked pixels become Unknown, so the glyph reader may
        // lay ink over them but never requires them.
        for (int y = std::max(mask.y0, 0); y < std::min(mask.y1, shot.height); ++y) {
            for (int x = std::max(mask.x0, 0); x < std::min(mask.x1, shot.width); ++x) {
                image.set(x, y, Ink::Unknown);
            }
        }
    }
    return image;
}

namespace {

LinePlace placeOf(const GlyphSet& glyphs, const Projection& view, double x, double y, int right)
{
    // This is the margin, in pixels, on each side of the band that the glyphs can reach.
    const int slack = 2;
    double px, py;
    view.toScreen(x, y, 1, &px, &py);
    // The window position of the raster, y from the bottom, lands on pixel floor(...).
    LinePlace place;
    place.penX = static_cast<int>(std::floor(px));
    // The raster position counts rows from the bottom; floor(height - py) is that row, turned back
    // into a row from the top. Height 600 and py = 100.4 give floor(499.6) = 499, then 600 - 1 -
    // 499 = 100.
    place.baseline = view.height - 1 - static_cast<int>(std::floor(view.height - py));
    place.area =
        InkArea{place.penX - glyphs.overhang() - slack, place.baseline - glyphs.ascent() - slack,
                right, place.baseline + glyphs.descent() + slack + 1};
    return place;
}

// Block lines run at most to the field's right border (on the playfield).
int blockRight(const Projection& view)
{
    double px, py;
    // This is projected on the playfield plane (z = 0), not the text plane. At 800 x 600: (4.75 /
    // 8.836 + 1) · 400 ≈ 615.
    view.toScreen(FIELD_RIGHT - SPHERE_RADIUS, 0, 0, &px, &py);
    return static_cast<int>(px);
}

}  // namespace

LinePlace hudLinePlace(const GlyphSet& glyphs, const Projection& view, double y)
{
    return placeOf(glyphs, view, HEADS_UP_X, y, view.width);
}

LinePlace blockLinePlace(const GlyphSet& glyphs, const Projection& view, double y)
{
    return placeOf(glyphs, view, BLOCK_X, y, blockRight(view));
}

LineReading readHudLine(const GlyphSet& glyphs, const Shot& shot, const Projection& view, double y)
{
    LinePlace place = hudLinePlace(glyphs, view, y);
    // Each call rebuilds textInk from the shot; readHeadsUp builds it once for all seven lines.
    return readLine(glyphs, textInk(shot, view), place.area, place.penX, place.baseline);
}

LineReading readBlockLine(const GlyphSet& glyphs, const Shot& shot, const Projection& view,
                          double y)
{
    LinePlace place = blockLinePlace(glyphs, view, y);
    return readLine(glyphs, textInk(shot, view), place.area, place.penX, place.baseline);
}

bool blockLineShows(const GlyphSet& glyphs, const Shot& shot, const Projection& view, double y,
                    const std::string& text, LineReading* reading)
{
    LinePlace place = blockLinePlace(glyphs, view, y);
    InkImage ink = textInk(shot, view);
    // The expected text is checked first. The full reading, which costs a search, runs only on a
    // miss, to say what was seen instead.
    if (lineShows(glyphs, ink, place.area, place.penX, place.baseline, text)) return true;
    *reading = readLine(glyphs, ink, place.area, place.penX, place.baseline);
    return false;
}

std::string asPrinted(const GlyphSet& glyphs, const std::string& text)
{
    // Text is unchanged when a space advances the pen. Otherwise every space is dropped: "Apples
    // left: " becomes "Applesleft:".
    if (glyphs.glyph(' ').advance != 0) return text;
    std::string printed;
    for (char c : text) {
        if (c != ' ') printed += c;
    }
    return printed;
}

HeadsUp readHeadsUp(const GlyphSet& glyphs, const Shot& shot, const Projection& view)
{
    HeadsUp hud;
    int* values[] = {&hud.fps,  &hud.points,     &hud.snakes, &hud.level,
                     &hud.best, &hud.applesLeft, &hud.apples};
    // This keeps the value pointers in step with HEADS_UP_LABELS and HEADS_UP_ROWS.
    static_assert(sizeof values / sizeof values[0] == HEADS_UP_LINES,
                  "a value of HeadsUp for every heads-up line");
    InkImage ink = textInk(shot, view);
    hud.ok = true;
    for (int i = 0; i < HEADS_UP_LINES; ++i) {
        LinePlace place = hudLinePlace(glyphs, view, HEADS_UP_ROWS[i]);
        LineReading line = readLine(glyphs, ink, place.area, place.penX, place.baseline);
        // Every line's text is kept, even after a failure, so describe can show all seven.
        hud.lines[i] = line.ok ? line.text : "?";
        // Only the first failing line sets `error`; later lines are only recorded.
        if (!hud.ok) continue;
        const std::string label = asPrinted(glyphs, HEADS_UP_LABELS[i]);
        // The number is whatever follows the label's length. The min keeps substr from throwing
        // when the text is shorter than the label.
        std::string number = line.text.substr(std::min(label.size(), line.text.size()));
        char* end = nullptr;
        long value = std::strtol(number.c_str(), &end, 10);
        if (!line.ok) {
            hud.ok = false;
            hud.error = "heads-up line " + std::to_string(i + 1) + ": " + line.error;
        } else if (line.text.compare(0, label.size(), label) != 0 || number.empty() ||
                   *end != '\0' || std::to_string(value) != number) {
            hud.ok = false;
            hud.error = "heads-up line " + std::to_string(i + 1) + " reads \"" + line.text +
                        "\", not \"" + label + "<number>\"";
        } else {
            *values[i] = static_cast<int>(value);
        }
    }
    return hud;
}

std::string describe(const HeadsUp& hud)
{
    std::string text;
    // Lines are joined with " | ", and the first line gets no separator.
    for (int i = 0; i < HEADS_UP_LINES; ++i) text += (i ? " | " : "") + hud.lines[i];
    return text;
}

Shot asDrawnFor800x600(const Shot& shot, int clientHeight)
{
    const Projection full;
    // For example, a client area 570 high gives 30 black rows added at the top.
    const int missing = full.height - clientHeight;
    // A client area of full height or more returns the shot unchanged.
    if (missing <= 0) return shot;
    Shot padded;
    padded.width = shot.width;
    padded.height = missing + shot.height;
    // The added rows hold 3 bytes per pixel, all zero, which is black.
    padded.rgb.assign(static_cast<size_t>(missing) * shot.width * 3, 0);
    padded.rgb.insert(padded.rgb.end(), shot.rgb.begin(), shot.rgb.end());
    return padded;
}

int drawnFrameRow(const Projection& view)
{
    // At 600 rows high this is row 304.
    return view.height / 2 + 4;
}

bool showsDrawnFrame(const Shot& shot, const Projection& view, int firstRow)
{
    // The window row is turned into a row of the strip; outside the strip the answer is false.
    const int y = drawnFrameRow(view) - firstRow;
    if (y < 0 || y >= shot.height) return false;
    auto white = [&](int x) {
        if (x < 0 || x >= shot.width) return false;
        const uint8_t* p = shot.at(x, y);
        // A pixel counts as white when all three channels are above 160.
        return p[0] > 160 && p[1] > 160 && p[2] > 160;
    };
    auto whiteNear = [&](double fieldX) {
        double px, py;
        view.toScreen(fieldX, 0, 0, &px, &py);
        // This searches 3 pixels either side of the border's projected column. At 800 x 600, x =
        // -7 lands near column 83 and x = 5 near 626.
        const int column = static_cast<int>(std::lround(px));
        for (int dx = -3; dx <= 3; ++dx) {
            if (white(column + dx)) return true;
        }
        return false;
    };
    // Lit: any channel above 15. The border, the head and an apple on this row light a few.
    const int x0 = std::min(60, shot.width), x1 = std::min(x0 + 600, shot.width);
    int lit = 0;
    for (int x = x0; x < x1; ++x) {
        const uint8_t* p = shot.at(x, y);
        // The result is nonzero when any channel is 16 or more.
        lit += (p[0] | p[1] | p[2]) & 0xf0 ? 1 : 0;
    }
    // Both border lines must be white, and at most a fifth of the scanned columns lit: under 120
    // of 600 at 800 wide.
    return whiteNear(FIELD_LEFT) && whiteNear(FIELD_RIGHT) && lit < (x1 - x0) / 5;
}
