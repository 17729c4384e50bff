// SPDX-License-Identifier: MIT
// glyph_reader.cpp: matching a line's ink against the 96 glyph bitmaps, left to right.
#include "glyph_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Glyph Glyph::fromRows(const std::vector<std::string>& rows, int left, int top, int advance)
{
    Glyph g;
    g.height = static_cast<int>(rows.size());
    // Width comes from the first row. Shorter rows leave their trailing cells blank, and longer
    // rows are cut to that width.
    g.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    g.left = left;
    g.top = top;
    g.advance = advance;
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width && c < static_cast<int>(rows[r].size()); ++c) {
            // '#' marks ink; any other character is blank.
            g.ink[static_cast<size_t>(r) * g.width + c] = rows[r][c] == '#' ? 1 : 0;
        }
    }
    return g;
}

Glyph Glyph::fromBytes(const uint8_t* pixels, int width, int height, int stride, int left, int top,
                       int advance, uint8_t threshold)
{
    Glyph g;
    g.width = width;
    g.height = height;
    g.left = left;
    g.top = top;
    g.advance = advance;
    g.ink.assign(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Source rows lie `stride` bytes apart, and a pixel is inked from `threshold` up.
            g.ink[static_cast<size_t>(r) * width + c] = pixels[r * stride + c] >= threshold ? 1 : 0;
        }
    }
    return g;
}

int GlyphSet::ascent() const
{
    int most = 0;
    for (const Glyph& g : glyphs_) {
        // `top` counts a glyph's rows down to and including the baseline row, so the largest `top`
        // of any glyph with rows is the ascent.
        if (g.height > 0) most = std::max(most, g.top);
    }
    return most;
}

int GlyphSet::descent() const
{
    int most = 0;
    for (const Glyph& g : glyphs_) {
        // This is the rows a glyph reaches below the baseline row; the deepest one gives the
        // descent.
        if (g.height > 0) most = std::max(most, g.height - g.top);
    }
    return most;
}

int GlyphSet::overhang() const
{
    int most = 0;
    for (const Glyph& g : glyphs_) {
        // This is how far a glyph reaches left of the pen; the result is never below 0.
        if (g.width > 0) most = std::max(most, -g.left);
    }
    return most;
}

int GlyphSet::advanceOf(const std::string& text) const
{
    int sum = 0;
    for (unsigned char c : text) {
        // Characters outside FIRST to FIRST + COUNT - 1 add nothing.
        if (c >= FIRST && c < FIRST + COUNT) sum += glyph(c).advance;
    }
    return sum;
}

namespace {

// A glyph as the search uses it: its inked pixels relative to the pen on the baseline row.
struct Shape {
    int code;
    int advance;
    std::vector<std::pair<int, int>> dots;  // (dx, dy), dy downwards from the baseline row
};

std::vector<Shape> shapesOf(const GlyphSet& glyphs)
{
    std::vector<Shape> shapes;
    for (int code = GlyphSet::FIRST; code < GlyphSet::FIRST + GlyphSet::COUNT; ++code) {
        const Glyph& g = glyphs.glyph(code);
        Shape s{code, g.advance, {}};
        for (int r = 0; r < g.height; ++r) {
            for (int c = 0; c < g.width; ++c) {
                // With top = 12, row 0 gets dy = -11 and row 11 gets dy = 0, the baseline row.
                if (g.inked(c, r)) s.dots.push_back({g.left + c, r - (g.top - 1)});
            }
        }
        // Nothing to read from a glyph that neither inks nor moves the pen.
        if (s.dots.empty() && s.advance <= 0) continue;
        bool same = false;
        for (const Shape& earlier : shapes) {
            // Shapes equal in ink and advance cannot be told apart, so only the lowest code is
            // kept and is the one read.
            if (earlier.advance == s.advance && earlier.dots == s.dots) same = true;
        }
        if (!same) shapes.push_back(s);
    }
    return shapes;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// One search for the glyphs that account for the ink of an area, from one pen start.
class Search {
public:
    Search(const std::vector<Shape>& shapes, const InkImage& image, const InkArea& area,
           int overhang)
        : shapes_(shapes),
          image_(image),
          area_(area),
          overhang_(overhang),
          cover_(static_cast<size_t>(area.x1 - area.x0) * (area.y1 - area.y0), 0)
    {
    }

    // Finds up to `wanted` readings; false when the budget of steps ran out first.
    bool run(int pen, int baseline, size_t wanted)
    {
        baseline_ = baseline;
        wanted_ = wanted;
        step(pen);
        // The return is true when the search ended within the budget, whether or not `wanted`
        // readings were found.
        return steps_ <= budget;
    }

    std::vector<std::string> readings;
    // The longest text read before the search got stuck, and the ink it could not explain.
    std::string stuckText;
    int stuckX = -1, stuckY = -1;

private:
    // A search stops after 400000 steps; each step call and each shape extend tries counts one.
    static const long budget = 400000;

    bool covered(int x, int y) const
    {
        return cover_[static_cast<size_t>(y - area_.y0) * (area_.x1 - area_.x0) + (x - area_.x0)] >
               0;
    }

    // The left-most inked pixel no glyph covers yet, from column `from` on (all ink left of
    // it is known to be covered); false when there is none.
    bool firstLoose(int from, int* lx, int* ly) const
    {
        // The scan goes column by column, so the leftmost loose pixel is found first, and the
        // topmost one within its column.
        for (int x = std::max(from, area_.x0); x < area_.x1; ++x) {
            for (int y = area_.y0; y < area_.y1; ++y) {
                if (image_.at(x, y) == Ink::Inked && !covered(x, y)) {
                    *lx = x;
                    *ly = y;
                    return true;
                }
            }
        }
        return false;
    }

    bool fits(const Shape& s, int pen) const
    {
        for (const auto& d : s.dots) {
            int x = pen + d.first, y = baseline_ + d.second;
            if (x < area_.x0 || x >= area_.x1 || y < area_.y0 || y >= area_.y1) return false;
            // A dot may lie on Inked or Unknown pixels but never on a Blank one or outside the
            // area.
            if (image_.at(x, y) == Ink::Blank) return false;
        }
        return true;
    }

    void mark(const Shape& s, int pen, int by)
    {
        const int w = area_.x1 - area_.x0;
        for (const auto& d : s.dots) {
            int x = pen + d.first, y = baseline_ + d.second;
            cover_[static_cast<size_t>(y - area_.y0) * w + (x - area_.x0)] += by;
        }
    }

    void step(int pen)
    {
        if (++steps_ > budget || readings.size() >= wanted_) return;
        // Each glyph placed leaves all ink left of where the next one can reach covered.
        int lx = 0, ly = 0;
        // For the first glyph the scan starts at the area's left edge. After that it starts at pen
        // - overhang, since all ink further left is covered.
        if (!firstLoose(text_.empty() ? area_.x0 : pen - overhang_, &lx, &ly)) {
            // Identical texts are stored once, so two readings always differ.
            if (std::find(readings.begin(), readings.end(), text_) == readings.end()) {
                readings.push_back(text_);
            }
            // Covered pixels further on may hide more glyphs: another reading.
            if (unknownFrom(pen - overhang_)) extend(pen);
            return;
        }
        // Ink left of where any later glyph can reach stays unexplained.
        if (lx < pen - overhang_ || pen >= area_.x1) {
            stuck(lx, ly);
            return;
        }
        bool any = false;
        for (const Shape& s : shapes_) {
            // Blanks before the first ink cannot be seen, so a line is read from its first ink.
            if (text_.empty() && s.dots.empty()) continue;
            if (!fits(s, pen)) continue;
            mark(s, pen, 1);
            int next = pen + s.advance;
            int nx = 0, ny = 0;
            bool loose = firstLoose(pen - overhang_, &nx, &ny);
            // The glyph is kept only if it leaves no loose ink that the next glyph cannot reach.
            // With pen 100, advance 8 and overhang 1, the next loose pixel must lie at column 107
            // or later.
            if (!loose || nx >= next - overhang_) {
                any = true;
                text_.push_back(static_cast<char>(s.code));
                step(next);
                text_.pop_back();
            }
            // The glyph is unmarked so the next shape is tried from the same pen with the coverage
            // as before.
            mark(s, pen, -1);
            if (readings.size() >= wanted_ || steps_ > budget) return;
        }
        // When no shape fits and continues, this position is recorded as a stuck point.
        if (!any) stuck(lx, ly);
    }

    bool unknownFrom(int column) const
    {
        for (int x = std::max(column, area_.x0); x < area_.x1; ++x) {
            for (int y = area_.y0; y < area_.y1; ++y) {
                if (image_.at(x, y) == Ink::Unknown) return true;
            }
        }
        return false;
    }

    // All ink is read: tries glyphs lying wholly on covered pixels after the text.
    void extend(int pen)
    {
        if (pen >= area_.x1) return;
        for (const Shape& s : shapes_) {
            if (!fits(s, pen)) continue;
            text_.push_back(static_cast<char>(s.code));
            // An inking glyph goes back through step, which records the longer text. A blank glyph
            // continues only while unknown pixels lie beyond it.
            if (!s.dots.empty()) {
                step(pen + s.advance);
            } else if (unknownFrom(pen + s.advance - overhang_)) {
                extend(pen + s.advance);
            }
            text_.pop_back();
            // Each shape tried costs a step, so long runs over masked pixels also exhaust the
            // budget.
            if (readings.size() >= wanted_ || ++steps_ > budget) return;
        }
    }

    void stuck(int x, int y)
    {
        // The first stuck point is always kept; after that, only one with a longer text replaces
        // it.
        if (stuckX < 0 || text_.size() > stuckText.size()) {
            stuckText = text_;
            stuckX = x;
            stuckY = y;
        }
    }

    const std::vector<Shape>& shapes_;
    const InkImage& image_;
    InkArea area_;
    int overhang_;
    // This counts, per area pixel, the placed glyphs covering it, so overlapping glyphs can be
    // unmarked one by one.
    std::vector<int> cover_;
    int baseline_ = 0;
    size_t wanted_ = 1;
    long steps_ = 0;
    std::string text_;
};

}  // namespace

LineReading readLine(const GlyphSet& glyphs, const InkImage& image, const InkArea& wanted, int penX,
                     int baselineY, int slack)
{
    LineReading result;
    result.penX = penX;
    result.baselineY = baselineY;
    InkArea area = wanted;
    // The wanted area is clipped to the picture before anything is read.
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, image.width);
    area.y1 = std::min(area.y1, image.height);
    if (area.x1 <= area.x0 || area.y1 <= area.y0) {
        result.error = "the area to read lies outside the picture";
        return result;
    }
    bool anyInk = false;
    for (int y = area.y0; y < area.y1 && !anyInk; ++y) {
        for (int x = area.x0; x < area.x1 && !anyInk; ++x) {
            anyInk = image.at(x, y) == Ink::Inked;
        }
    }
    // An area with no inked pixel reads as an empty, successful line.
    if (!anyInk) {
        result.ok = true;
        return result;
    }

    std::vector<Shape> shapes = shapesOf(glyphs);
    std::vector<std::pair<int, int>> starts;
    // This makes (2 · slack + 1)² starts: 25 for a slack of 2.
    for (int dy = -slack; dy <= slack; ++dy) {
        for (int dx = -slack; dx <= slack; ++dx) starts.push_back({dx, dy});
    }
    // The stable sort by Manhattan distance tries the given pen and baseline first, then the
    // nearest starts; ties keep row-by-row order.
    std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) {
        return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
    });

    std::string best;  // the longest stuck reading, for the error
    int stuckX = -1, stuckY = -1;
    bool found = false;
    for (const auto& start : starts) {
        Search search(shapes, image, area, glyphs.overhang());
        // Asking for two readings is enough to tell an ambiguous line from a clear one.
        bool finished = search.run(penX + start.first, baselineY + start.second, 2);
        // A search that ran out of budget without finding two readings cannot tell either way, so
        // reading stops.
        if (!finished && search.readings.size() < 2) {
            result.ok = false;
            result.error = "too many ways to read the ink in the area starting at (" +
                           std::to_string(area.x0) + ", " + std::to_string(area.y0) + ")";
            return result;
        }
        if (search.readings.size() > 1) {
            result.ok = false;
            result.error = "the ink reads both as " + quoted(search.readings[0]) + " and as " +
                           quoted(search.readings[1]);
            return result;
        }
        if (search.readings.size() == 1) {
            // All starts that read something must agree. The nearest start sets the reported pen
            // and baseline.
            if (found && search.readings[0] != result.text) {
                result.ok = false;
                result.error = "the ink reads as " + quoted(result.text) + " from (" +
                               std::to_string(result.penX) + ", " +
                               std::to_string(result.baselineY) + ") and as " +
                               quoted(search.readings[0]) + " from (" +
                               std::to_string(penX + start.first) + ", " +
                               std::to_string(baselineY + start.second) + ")";
                return result;
            }
            if (!found) {
                found = true;
                result.text = search.readings[0];
                result.penX = penX + start.first;
                result.baselineY = baselineY + start.second;
            }
        } else if (stuckX < 0 || search.stuckText.size() > best.size()) {
            best = search.stuckText;
            stuckX = search.stuckX;
            stuckY = search.stuckY;
        }
    }
    if (found) {
        result.ok = true;
        return result;
    }
    char where[160];
    std::snprintf(where, sizeof where, "ink at (%d, %d) matches no glyph", stuckX, stuckY);
    result.error = std::string(where) + " after reading " + quoted(best) + " (pen near (" +
                   std::to_string(penX) + ", " + std::to_string(baselineY) + "))";
    return result;
}

bool lineShows(const GlyphSet& glyphs, const InkImage& image, const InkArea& wanted, int penX,
               int baselineY, const std::string& text, int slack)
{
    InkArea area = wanted;
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, image.width);
    area.y1 = std::min(area.y1, image.height);
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
    const int w = area.x1 - area.x0;
    for (int dy = -slack; dy <= slack; ++dy) {
        for (int dx = -slack; dx <= slack; ++dx) {
            // Coverage is rebuilt from scratch for each start.
            std::vector<uint8_t> cover(static_cast<size_t>(w) * (area.y1 - area.y0), 0);
            int pen = penX + dx;
            const int baseline = baselineY + dy;
            bool fits = true;
            for (unsigned char c : text) {
                if (c < GlyphSet::FIRST || c >= GlyphSet::FIRST + GlyphSet::COUNT) {
                    // A character outside the set fails at once, without trying the other starts.
                    return false;
                }
                const Glyph& g = glyphs.glyph(c);
                for (int r = 0; r < g.height && fits; ++r) {
                    for (int col = 0; col < g.width && fits; ++col) {
                        if (!g.inked(col, r)) continue;
                        // This uses the same offsets as the search's dots: row top - 1 lies on the
                        // baseline.
                        int x = pen + g.left + col, y = baseline - (g.top - 1) + r;
                        fits = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1 &&
                               image.at(x, y) != Ink::Blank;
                        if (fits) cover[static_cast<size_t>(y - area.y0) * w + (x - area.x0)] = 1;
                    }
                }
                if (!fits) break;
                pen += g.advance;
            }
            // Every inked pixel must be covered by some glyph of `text`; Unknown pixels need not
            // be.
            for (int y = area.y0; y < area.y1 && fits; ++y) {
                for (int x = area.x0; x < area.x1 && fits; ++x) {
                    fits = image.at(x, y) != Ink::Inked ||
                           cover[static_cast<size_t>(y - area.y0) * w + (x - area.x0)] != 0;
                }
            }
            if (fits) return true;
        }
    }
    return false;
}
