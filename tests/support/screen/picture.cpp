// SPDX-License-Identifier: MIT
// picture.cpp: colour classes, the game's projection, blobs and text ink on screenshots.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Largest of the three channel bytes of an RGB pixel; classify uses it to skip dark pixels.
int maxOf(const uint8_t* p)
{
    return std::max({p[0], p[1], p[2]});
}
int minOf(const uint8_t* p)
{
    return std::min({p[0], p[1], p[2]});
}

// Half-open test, matching the Box convention: x1 and y1 themselves are outside.
bool inside(const Box& box, int x, int y)
{
    return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
}

// An empty mask list masks nothing. Each pixel is tested against every mask in turn.
bool masked(const std::vector<Box>& masks, int x, int y)
{
    for (const Box& m : masks) {
        if (inside(m, x, y)) return true;
    }
    return false;
}

// Intersects the box with the map so the loops below stay in range. A box wholly outside the map
// ends up with x0 >= x1 or y0 >= y1, so the loops run zero times; for example {-10, 0, -5, 4}
// becomes {0, 0, -5, 4}.
Box clipped(const ColourMap& shot, Box box)
{
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, shot.width);
    box.y1 = std::min(box.y1, shot.height);
    return box;
}

// Text is drawn unlit in pure white; a lit white sphere is grey to white.
bool isInk(const uint8_t* p)
{
    // Pure white (255, 255, 255) is ink, but (200, 200, 170) is not, because its weakest channel
    // is below 180. These bounds lie inside those of Colour::White, so every ink pixel is also
    // White.
    return minOf(p) >= 180 && maxOf(p) - minOf(p) <= 40;
}

}  // namespace

// Worked example for Green: (60, 200, 80) passes, since g - max(r, b) = 120 and |r - b| = 20. A
// highlight that adds white, such as (160, 255, 180), still passes with 75 and 20. Classes can
// overlap: (200, 40, 50) is both Red and DeepRed, while the lit (230, 120, 120) is only Red.
bool isColour(const uint8_t* p, Colour colour)
{
    // A sphere's specular highlight adds white to its colour: the strong channels stay ahead of
    // the weak ones, which rise together.
    int r = p[0], g = p[1], b = p[2];
    switch (colour) {
    case Colour::White: return minOf(p) >= 100 && maxOf(p) - minOf(p) <= 60;
    case Colour::Green: return g >= 90 && g - std::max(r, b) >= 40 && std::abs(r - b) <= 40;
    case Colour::Yellow:
        return r >= 90 && g >= 90 && std::min(r, g) - b >= 40 && std::abs(r - g) <= 40;
    case Colour::Red: return r >= 90 && r - std::max(g, b) >= 40 && std::abs(g - b) <= 40;
    case Colour::DeepRed: return r >= 150 && std::max(g, b) <= 80 && std::abs(g - b) <= 40;
    }
    // Reached only for a value outside the five enumerators.
    return false;
}

ColourMap classify(const Shot& shot)
{
    // Every class and the ink test need some channel of at least 90, so the gate below only saves
    // work. A darker pixel keeps 0 and belongs to no class.
    ColourMap map;
    map.width = shot.width;
    map.height = shot.height;
    map.bits.assign(static_cast<size_t>(shot.width) * shot.height, 0);
    const uint8_t* p = shot.rgb.data();
    for (uint8_t& bits : map.bits) {
        if (maxOf(p) >= 90) {
            for (Colour c :
                 {Colour::White, Colour::Green, Colour::Yellow, Colour::Red, Colour::DeepRed}) {
                // The enumerator's index is its bit: White is bit 0 and DeepRed is bit 4, clear of
                // INK_BIT.
                if (isColour(p, c)) bits |= static_cast<uint8_t>(1u << static_cast<int>(c));
            }
            if (isInk(p)) bits |= ColourMap::INK_BIT;
        }
        // Walks rgb three bytes per pixel; it must hold width * height * 3 bytes.
        p += 3;
    }
    return map;
}

// Flood fill with an explicit stack. Area, bounds and the centroid (taken from pixel centres,
// hence + 0.5) grow as each pixel is popped. A patch below minArea is dropped, but its pixels stay
// seen and are never visited again.
std::vector<Blob> findBlobs(const ColourMap& shot, Colour colour, int minArea)
{
    std::vector<Blob> blobs;
    if (shot.width <= 0 || shot.height <= 0) return blobs;
    std::vector<uint8_t> seen(static_cast<size_t>(shot.width) * shot.height, 0);
    std::vector<int> stack;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            size_t index = static_cast<size_t>(y) * shot.width + x;
            if (seen[index] || !shot.has(x, y, colour)) continue;
            Blob blob;
            blob.bounds = {x, y, x + 1, y + 1};
            double sumX = 0, sumY = 0;
            // Pixels are marked when pushed, not when popped, so a pixel next to two filled pixels
            // is pushed and counted only once.
            seen[index] = 1;
            stack.assign(1, static_cast<int>(index));
            while (!stack.empty()) {
                int i = stack.back();
                stack.pop_back();
                int cx = i % shot.width, cy = i / shot.width;
                ++blob.area;
                sumX += cx + 0.5;
                sumY += cy + 0.5;
                blob.bounds.x0 = std::min(blob.bounds.x0, cx);
                blob.bounds.y0 = std::min(blob.bounds.y0, cy);
                blob.bounds.x1 = std::max(blob.bounds.x1, cx + 1);
                blob.bounds.y1 = std::max(blob.bounds.y1, cy + 1);
                const int dx[] = {1, -1, 0, 0};
                const int dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = cx + dx[k], ny = cy + dy[k];
                    if (nx < 0 || ny < 0 || nx >= shot.width || ny >= shot.height) continue;
                    size_t n = static_cast<size_t>(ny) * shot.width + nx;
                    if (seen[n] || !shot.has(nx, ny, colour)) continue;
                    seen[n] = 1;
                    stack.push_back(static_cast<int>(n));
                }
            }
            if (blob.area >= minArea) {
                blob.centreX = sumX / blob.area;
                blob.centreY = sumY / blob.area;
                blobs.push_back(blob);
            }
        }
    }
    // std::sort is not stable, so blobs of equal area come out in no fixed order.
    std::sort(blobs.begin(), blobs.end(),
              [](const Blob& a, const Blob& b) { return a.area > b.area; });
    return blobs;
}

std::vector<FieldCell> cellsShowing(const ColourMap& shot, const Projection& view, Colour colour,
                                    double fill)
{
    std::vector<FieldCell> cells;
    if (shot.width <= 0 || shot.height <= 0) return cells;
    // probe is the disc radius in pixels; reach bounds the square scanned around the centre.
    double probe = 0.6 * SPHERE_RADIUS * view.pixelsPerUnit();
    int reach = static_cast<int>(std::ceil(probe));
    // Every cell from border to border: a head lost at the border lies on its line.
    const int left = static_cast<int>(std::lround(FIELD_LEFT / CELL_SIZE));
    const int right = static_cast<int>(std::lround(FIELD_RIGHT / CELL_SIZE));
    const int bottom = static_cast<int>(std::lround(FIELD_BOTTOM / CELL_SIZE));
    const int top = static_cast<int>(std::lround(FIELD_TOP / CELL_SIZE));
    for (int iy = bottom; iy <= top; ++iy) {
        for (int ix = left; ix <= right; ++ix) {
            FieldCell cell{static_cast<float>(ix * CELL_SIZE), static_cast<float>(iy * CELL_SIZE)};
            double cx, cy;
            view.toScreen(cell.x, cell.y, 0, &cx, &cy);
            int total = 0, matching = 0;
            for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
                for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
                    double ddx = x + 0.5 - cx, ddy = y + 0.5 - cy;
                    if (ddx * ddx + ddy * ddy > probe * probe) continue;
                    ++total;
                    // Off-screen pixels of the disc still count in total but never match, so a
                    // cell near the screen edge needs its visible part to make up the share. For
                    // example, with fill 0.7 and a total of 50, at least 35 pixels must match.
                    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
                    if (shot.has(x, y, colour)) ++matching;
                }
            }
            if (total > 0 && matching >= fill * total) cells.push_back(cell);
        }
    }
    return cells;
}

// Counts the pixels whose centres lie in the ring, both radii included. Off-screen pixels count as
// not matching. An empty ring, for instance when inner exceeds outer, gives 0.
double ringShare(const ColourMap& map, const Projection& view, const FieldCell& cell, Colour colour,
                 double inner, double outer)
{
    double radius = SPHERE_RADIUS * view.pixelsPerUnit();
    double from = inner * radius, to = outer * radius;
    double cx, cy;
    view.toScreen(cell.x, cell.y, 0, &cx, &cy);
    int reach = static_cast<int>(std::ceil(to));
    int total = 0, matching = 0;
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d2 = dx * dx + dy * dy;
            if (d2 < from * from || d2 > to * to) continue;
            ++total;
            if (x >= 0 && y >= 0 && x < map.width && y < map.height && map.has(x, y, colour)) {
                ++matching;
            }
        }
    }
    return total > 0 ? static_cast<double>(matching) / total : 0.0;
}

Box sphereBox(const Projection& view, const FieldCell& cell, int margin)
{
    double cx, cy;
    view.toScreen(cell.x, cell.y, 0, &cx, &cy);
    // floor and ceil make the box cover every pixel the grown disc touches. The box is not clipped
    // to the shot.
    double r = SPHERE_RADIUS * view.pixelsPerUnit() + margin;
    return Box{static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)),
               static_cast<int>(std::ceil(cx + r)), static_cast<int>(std::ceil(cy + r))};
}

int countInk(const ColourMap& shot, const Box& area, const std::vector<Box>& masks)
{
    // Clipping first lets callers pass any area, even one partly off-screen.
    Box box = clipped(shot, area);
    int count = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            if (shot.ink(x, y) && !masked(masks, x, y)) ++count;
        }
    }
    return count;
}

int inkRightEdge(const ColourMap& shot, const Box& area, const std::vector<Box>& masks)
{
    Box box = clipped(shot, area);
    // Scans columns from the right, so the first inked, unmasked pixel found gives the answer.
    for (int x = box.x1 - 1; x >= box.x0; --x) {
        for (int y = box.y0; y < box.y1; ++y) {
            if (shot.ink(x, y) && !masked(masks, x, y)) return x;
        }
    }
    return -1;
}

// Reads the raw shot rather than a ColourMap; its threshold of 40 is separate from classify's 90.
int litPixels(const Shot& shot)
{
    int count = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (maxOf(shot.at(x, y)) > 40) ++count;
        }
    }
    return count;
}
