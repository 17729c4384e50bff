// SPDX-License-Identifier: MIT
// text_test.cpp: the glyph lists, printText and the overlay's lines as Mesa draws them.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gl_fixture.h"
#include "render/render.h"

namespace {

// A point far outside the view. OverlayTest parks the apple, the bonus apple and the head there,
// so that the overlay's text is the only thing that inks the frame.
const Vec3 farAway = {100.0f, 100.0f, 0.0f};

// The raster position in window coordinates.
struct Raster {
    GLfloat x, y;
    bool valid;
};

// Reads GL's current raster position, which is already in window coordinates. valid is false when
// the last glRasterPos was clipped; GL then ignores bitmaps until the position is set again.
Raster currentRaster()
{
    GLfloat position[4];
    GLint valid = 0;
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return {position[0], position[1], valid != 0};
}

// Ink bounds of a frame.
struct Bounds {
    // The bounds start inverted (left 800, right -1), so the first lit pixel sets all four. If
    // right is still negative, no pixel was lit.
    int left = 800, right = -1, bottom = 600, top = -1;
    bool empty() const { return right < 0; }
};

// Scans all 800 x 600 positions in GL's orientation, so bottom is the lowest lit y counted from
// the bottom of the window. Lit means some channel above 64, as lit() in the fixture decides.
Bounds inkBounds(const Shot& f)
{
    Bounds b;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (lit(f, x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.bottom = std::min(b.bottom, y);
                b.top = std::max(b.top, y);
            }
        }
    }
    return b;
}

// Lit pixels of one window row between two columns.
int rowInk(const Shot& f, int y, int x0, int x1)
{
    // A box one row high: counts the lit pixels of row y from x0 to x1, both included.
    return inkIn(f, x0, y, x1, y);
}

class TextTest : public GlTest {
protected:
    // The colour is set to black before the font is built. FontBuildsWhiteLists can then tell that
    // createTextFont itself leaves the colour white. Lighting, blending and depth are switched off
    // so the bitmaps land unchanged on the cleared black buffer.
    void SetUp() override
    {
        GlTest::SetUp();
        glColor3f(0.0f, 0.0f, 0.0f);
        createTextFont(deviceContext());
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        // Window pixels as coordinates, so that raster positions are exact.
        glMatrixMode(GL_PROJECTION);
        // With gluOrtho2D(0, 800, 0, 600) over the 800x600 viewport, one unit is one pixel, so a
        // raster position given in pixels is the window position itself.
        glLoadIdentity();
        gluOrtho2D(0, 800, 0, 600);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override
    {
        // The 96 lists are those of characters 32 to 127. fontBase is reset to 0 so that a later
        // test cannot reuse the deleted names.
        glDeleteLists(fontBase, 96);
        fontBase = 0;
    }

    // Prints one string with the raster position at window pixel (x, y) on a cleared buffer.
    static Shot printAt(int x, int y, const char* text)
    {
        // Clearing first makes the returned frame hold only this string's ink.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The quarter-pixel offset puts the raster position inside pixel (x, y) instead of on its
        // corner. The glyph's origin then falls on that pixel whichever way the position is
        // rounded.
        glRasterPos2f(static_cast<GLfloat>(x) + 0.25f, static_cast<GLfloat>(y) + 0.25f);
        printText("%s", text);
        return readFrame();
    }

    // How far printing the text moves the raster position.
    static GLfloat advanceOf(const char* text)
    {
        // (10, 10) lies inside the viewport, so the position stays valid and each glyph's bitmap
        // moves it by that glyph's advance. The x difference is the sum of those advances.
        glRasterPos2f(10.0f, 10.0f);
        Raster before = currentRaster();
        printText("%s", text);
        return currentRaster().x - before.x;
    }
};

TEST_F(TextTest, FontBuildsWhiteListsAndLeavesNoStateBehind)
{
    // A zero base would mean that glGenLists found no names, so the lists below would not exist.
    EXPECT_NE(fontBase, 0u);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // 4 is GL's default unpack alignment, so the test requires createTextFont to leave the
    // alignment there.
    EXPECT_EQ(alignment, 4);
    for (GLuint i = 0; i < 96; ++i) EXPECT_TRUE(glIsList(fontBase + i)) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextTest, GlyphsAdvanceByTheirWidthAndSitOnTheBaseline)
{
    GLfloat w = advanceOf("W"), i = advanceOf("i"), space = advanceOf(" ");
    // A 16-pixel bold serif: a wide W, a narrow i, a space between them.
    EXPECT_GE(w, 12.0f);
    EXPECT_LE(w, 20.0f);
    EXPECT_GE(i, 3.0f);
    EXPECT_LT(i, w);
    EXPECT_GT(space, 0.0f);
    // Exact equality: the advance of "Wi" is the plain sum of the two glyphs' advances, with
    // nothing added between them.
    EXPECT_EQ(advanceOf("Wi"), w + i);

    // 'T' stands on the baseline, its bar on top, about a cap height (11 pixels) tall.
    Shot t = printAt(100, 100, "T");
    Bounds b = inkBounds(t);
    ASSERT_FALSE(b.empty());
    // With the ortho projection, raster y 100.25 is window row 100. A glyph without a descender
    // has its lowest ink on that baseline row.
    EXPECT_EQ(b.bottom, 100);
    EXPECT_GE(b.top - b.bottom + 1, 9);
    EXPECT_LE(b.top - b.bottom + 1, 13);
    // The top row must hold more than 2 pixels more ink than the bottom row: the crossbar is wider
    // than the foot of the stem.
    EXPECT_GT(rowInk(t, b.top, 0, 799), rowInk(t, b.bottom, 0, 799) + 2);
    EXPECT_GE(b.left, 100);
    // The ink stays between the pen and the pen plus the glyph's advance.
    EXPECT_LE(b.right, 100 + static_cast<int>(advanceOf("T")));
    // 'p' hangs below it.
    EXPECT_LT(inkBounds(printAt(100, 100, "p")).bottom, 100);
    // The space inks nothing.
    EXPECT_TRUE(inkBounds(printAt(100, 100, " ")).empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextTest, EveryPrintableCharacterReadsBackAsItself)
{
    // The reader's glyphs come from the font on their own: what it reads is what was drawn.
    std::string all;
    // Codes 33 to 126 give 94 characters. Cut in 24s they make four lines of 24, 24, 24 and 22
    // characters, and three game phrases follow, for seven lines in all.
    for (int c = 33; c < 127; ++c) all.push_back(static_cast<char>(c));
    std::vector<std::string> texts;
    for (size_t i = 0; i < all.size(); i += 24) texts.push_back(all.substr(i, 24));
    texts.push_back("Press SPACE to continue");
    texts.push_back("PAUSED - Press SPACE to Continue");
    texts.push_back("Level Bonus = 2000");
    // Each line gets one of these fractional offsets in turn. The reader must still find the pen
    // at pixel 40 whatever the fraction below one.
    const double fractions[] = {0.0, 0.25, 0.5, 0.9};
    for (size_t i = 0; i < texts.size(); ++i) {
        double fraction = fractions[i % 4];
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glRasterPos2f(static_cast<GLfloat>(40 + fraction), static_cast<GLfloat>(300 + fraction));
        printText("%s", texts[i].c_str());
        LineReading line = readLineAt(readFrame(), 40 + fraction, 300 + fraction);
        ASSERT_TRUE(line.ok) << texts[i] << ": " << line.error;
        EXPECT_EQ(line.text, texts[i]);
        EXPECT_EQ(line.penX, 40);
        // readLineAt takes GL's y, counted from the bottom, but baselineY is a row counted from
        // the top: window y 300 is row 599 - 300 = 299.
        EXPECT_EQ(line.baselineY, 599 - 300);
    }
}

TEST_F(TextTest, PrintTextKeepsTheListBaseCutsLongLinesAndIgnoresANullFormat)
{
    // An odd list base is set before printing. The check below requires printText to leave it as
    // it found it.
    glListBase(1234);
    GLfloat x = advanceOf("x");
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 1234);

    std::string longLine(300, 'x');
    // 300 'x's advance by exactly 255 widths: printText prints at most 255 characters of the
    // formatted text.
    EXPECT_EQ(advanceOf(longLine.c_str()), 255 * x);
    // A format that expands past the cut is printed as well. The GL error check at the end of the
    // test covers this call too.
    printText("%s and %d more", longLine.c_str(), 42);

    glRasterPos2f(10.0f, 10.0f);
    Raster before = currentRaster();
    // A null format prints nothing: the raster position does not move.
    printText(nullptr);
    EXPECT_EQ(currentRaster().x, before.x);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextTest, WithoutAnyFontTheListsStayEmptyAndTheFailureIsReported)
{
    // An empty fontconfig configuration in a temporary file. Once FONTCONFIG_FILE points at it,
    // fontconfig knows no fonts, so no face can be found for the request.
    char configPath[] = "/tmp/fonts-none-XXXXXX";
    int fd = mkstemp(configPath);
    ASSERT_GE(fd, 0);
    const char emptyConfig[] = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_EQ(write(fd, emptyConfig, sizeof emptyConfig - 1),
              static_cast<ssize_t>(sizeof emptyConfig - 1));
    close(fd);
    // The previous value is saved so the environment can be restored (or the variable removed)
    // before any check runs.
    const char* previous = std::getenv("FONTCONFIG_FILE");
    std::string saved = previous ? previous : "";
    setenv("FONTCONFIG_FILE", configPath, 1);

    // The lists are made first, so base names real lists that the failed call then leaves empty.
    GLuint base = glGenLists(96);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Times New Roman");
    HGDIOBJ old = SelectObject(deviceContext(), reinterpret_cast<HGDIOBJ>(font));
    // stderr is captured around the one call, so the report can be checked: one line that names
    // the requested face.
    testing::internal::CaptureStderr();
    BOOL made = wglUseFontBitmapsA(deviceContext(), 32, 96, base);
    std::string said = testing::internal::GetCapturedStderr();
    SelectObject(deviceContext(), old);
    EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));

    if (previous)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    unlink(configPath);

    // wglUseFontBitmapsA returns FALSE when it could not build the glyphs.
    EXPECT_FALSE(made);
    EXPECT_NE(said.find("Times New Roman"), std::string::npos) << said;
    // The only newline is the last character, so the report is a single line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    // The suite's real font lists are dropped and fontBase is pointed at the empty lists, so
    // printing through printText must draw nothing and raise no GL error.
    glDeleteLists(fontBase, 96);
    fontBase = base;
    EXPECT_TRUE(inkBounds(printAt(100, 100, "Snake")).empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FontObjects, SelectionReturnsThePreviousFontAndASelectedFontIsNotDeleted)
{
    // No window is opened for this test. The handle is only a value passed to the font functions,
    // whose selection bookkeeping is what is checked.
    HDC dc = reinterpret_cast<HDC>(0x1000);
    HGDIOBJ a = reinterpret_cast<HGDIOBJ>(
        CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman"));
    HGDIOBJ b =
        reinterpret_cast<HGDIOBJ>(CreateFontA(12, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
    ASSERT_NE(a, nullptr);
    // The first selection on a device context returns null: the stock font stood selected before.
    EXPECT_EQ(SelectObject(dc, a), nullptr);  // the stock font was selected
    EXPECT_EQ(SelectObject(dc, b), a);
    // DeleteObject refuses a font that is still selected and returns FALSE.
    EXPECT_FALSE(DeleteObject(b));  // still selected: kept
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));            // gone
    // After a is deleted its handle is stale: selecting it returns null and changes nothing, as
    // the next line shows.
    EXPECT_EQ(SelectObject(dc, a), nullptr);  // a stale handle is refused...
    EXPECT_EQ(SelectObject(dc, nullptr), b);  // ...and b stayed selected
    EXPECT_TRUE(DeleteObject(b));
}

// ---------------------------------------------------------------- the overlay

// Parks the scene out of sight and zeroes every screen flag.
class OverlayTest : public GlTest {
protected:
    // Resets the game state, parks both apples and the head at farAway and gives drawFrame the two
    // quadrics it draws with. It then fixes the values shown in the heads-up lines, builds the
    // font and sets up the scene.
    void SetUp() override
    {
        GlTest::SetUp();
        gameState = GameState();
        gameState.appleX = gameState.bonusX = farAway.x;
        gameState.appleY = gameState.bonusY = farAway.y;
        gameState.appleSphere = gluNewQuadric();
        std::memset(static_cast<void*>(&snake), 0, sizeof snake);
        snake.head = farAway;
        snake.radius = 0.25f;
        snake.sphere = gluNewQuadric();
        gameState.skill = SKILL_EASY;
        gameState.level = 1;
        gameState.snakes = 5;
        gameState.applesNeeded = 5;
        fpsValue = 60.0f;
        createTextFont(deviceContext());
        setUpScene();
    }

    // releaseDrawing deletes the font lists and both quadrics made in SetUp.
    void TearDown() override { releaseDrawing(); }

    static Shot frame()
    {
        drawFrame();
        return readFrame();
    }

    // Lit pixels in the band of a line whose raster position is (x, y) in the text plane.
    static int lineInk(const Shot& f, double x, double y, int width = 150)
    {
        // The band runs from 5 rows below the baseline to 13 rows above it, in GL's y from the
        // bottom. It covers descenders and the cap height of about 11 pixels, here 150 columns
        // wide by default.
        WindowPoint p = projectText(x, y);
        int left = static_cast<int>(p.x), base = static_cast<int>(p.y);
        return inkIn(f, left, base - 5, left + width, base + 13);
    }
};

// What every line of the overlay reads for a set of values and flags.
struct TextCase {
    // headsUp and blocks give the expected text of every row. A null heads-up entry is not
    // checked, and a block list left as {} means every block row must read empty.
    const char* name;
    bool skillMenu, dead, paused, levelDone;
    int skill, level, snakes, points, applesNeeded, applesEaten, best;
    float fps;
    const char* headsUp[HEADS_UP_LINES];
    const char* blocks[BLOCK_LINES];  // at BLOCK_ROWS
};

TEST_F(OverlayTest, EveryLineReadsExactlyAsTheValuesAndScreenSay)
{
    // Used in place of a case's blocks when they were left as {}. Every block row must then read
    // as an empty line.
    const char* noBlock[BLOCK_LINES] = {"", "", "", "", "", "", ""};
    // One case a row.
    // clang-format off
    const TextCase cases[] = {
        {"heads-up values", false, false, false, false, 1, 4, 3, 150, 35, 35, 42, 60.0f,
         {"FPS: 60", "Points: 150", "Snakes: 3", "Level: 4", "Highscore: 42", "Apples left: 0",
          "Apples: 35"},
         {}},
        {"fractional frames per second", false, false, false, false, 1, 1, 0, 0, 5, 2, -5,
         59.5f,
         {"FPS: 60", "Points: 0", "Snakes: 0", "Level: 1", "Highscore: -5", "Apples left: 3",
          "Apples: 2"},
         {}},
        {"skill menu at Easy", true, false, false, false, 1, 1, 5, 0, 5, 0, 0, 1.0f,
         {"FPS: 1", "Points: 0", "Snakes: 5", "Level: 1", "Highscore: 0", "Apples left: 5",
          "Apples: 0"},
         {"Choose your Skill:", "1. Normal", "2. Hard", "3. Expert", "Current Skill: Easy",
          "Press SPACE to start...", ""}},
        {"skill menu at Normal", true, false, false, false, 2, 1, 5, 0, 5, 0, 0, 1.0f, {},
         {"Choose your Skill:", "1. Normal", "2. Hard", "3. Expert", "Current Skill: Normal",
          "Press SPACE to start...", ""}},
        {"skill menu at Hard", true, false, false, false, 3, 1, 5, 0, 5, 0, 0, 1.0f, {},
         {"Choose your Skill:", "1. Normal", "2. Hard", "3. Expert", "Current Skill: Hard",
          "Press SPACE to start...", ""}},
        {"skill menu at Expert", true, false, false, false, 4, 1, 5, 0, 5, 0, 0, 1.0f, {},
         {"Choose your Skill:", "1. Normal", "2. Hard", "3. Expert", "Current Skill: Expert",
          "Press SPACE to start...", ""}},
        {"skill menu, unknown skill", true, false, false, false, 0, 1, 5, 0, 5, 0, 0, 1.0f, {},
         {"Choose your Skill:", "1. Normal", "2. Hard", "3. Expert", "",
          "Press SPACE to start...", ""}},
        {"death with a snake left", false, true, false, false, 2, 2, 1, 320, 15, 3, 320, 30.0f,
         {"FPS: 30", "Points: 320", "Snakes: 1", "Level: 2", "Highscore: 320", "Apples left: 12",
          "Apples: 3"},
         {"", "Press SPACE to continue", "1. Start New Game", "2. Exit to Windows", "", "", ""}},
        {"game over", false, true, false, false, 2, 2, 0, 320, 15, 3, 900, 30.0f,
         {"FPS: 30", "Points: 320", "Snakes: 0", "Level: 2", "Highscore: 900", "Apples left: 12",
          "Apples: 3"},
         {"", "GAME OVER!", "1. Start New Game", "2. Exit to Windows", "", "", ""}},
        {"pause", false, false, true, false, 1, 1, 5, 0, 5, 0, 0, 1.0f, {},
         {"", "", "", "PAUSED - Press SPACE to Continue", "Press F1 to exit to Windows", "", ""}},
        {"level 3 at Easy", false, false, false, true, 1, 3, 6, 0, 35, 0, 0, 1.0f, {},
         {"", "", "", "Level 3", "Level Bonus = 200", "Extra Life!", "Press SPACE to continue"}},
        {"level 3 at Normal", false, false, false, true, 2, 3, 6, 0, 35, 0, 0, 1.0f, {},
         {"", "", "", "Level 3", "Level Bonus = 400", "Extra Life!", "Press SPACE to continue"}},
        {"level 3 at Hard", false, false, false, true, 3, 3, 6, 0, 35, 0, 0, 1.0f, {},
         {"", "", "", "Level 3", "Level Bonus = 600", "Extra Life!", "Press SPACE to continue"}},
        {"level 3 at Expert", false, false, false, true, 4, 3, 6, 0, 35, 0, 0, 1.0f, {},
         {"", "", "", "Level 3", "Level Bonus = 2000", "Extra Life!", "Press SPACE to continue"}},
        {"level 2 at Expert", false, false, false, true, 4, 2, 5, 4000, 15, 0, 0, 1.0f,
         {"FPS: 1", "Points: 4000", "Snakes: 5", "Level: 2", "Highscore: 0", "Apples left: 15",
          "Apples: 0"},
         {"", "", "", "Level 2", "Level Bonus = 1000", "", "Press SPACE to continue"}},
        {"level 6, unknown skill", false, false, false, true, 9, 6, 5, 0, 155, 0, 0, 1.0f, {},
         {"", "", "", "Level 6", "", "Extra Life!", "Press SPACE to continue"}},
    };
    // clang-format on
    const int blockRight = static_cast<int>(projectText(4.5, 0).x);
    // Across the cases, "Apples left" is applesNeeded minus applesEaten (15 - 3 = 12), and FPS
    // 59.5 reads as 60. The expected level bonuses fit (level - 1) times 100, 200, 300 or 1000 for
    // Easy, Normal, Hard and Expert: for example, level 3 at Hard gives 2 x 300 = 600.
    for (const TextCase& c : cases) {
        gameState.skillMenu = c.skillMenu;
        gameState.dead = c.dead;
        gameState.paused = c.paused;
        gameState.levelDone = c.levelDone;
        gameState.skill = c.skill;
        gameState.level = c.level;
        gameState.snakes = c.snakes;
        gameState.points = c.points;
        gameState.applesNeeded = c.applesNeeded;
        gameState.applesEaten = c.applesEaten;
        highScore = c.best;
        fpsValue = c.fps;
        // Each case draws a fresh frame from the values set just above it. No state carries over,
        // since every field that a case sets is set again by the next case.
        Shot f = frame();
        for (int row = 0; row < HEADS_UP_LINES; ++row) {
            if (c.headsUp[row] == nullptr) continue;
            WindowPoint p = projectText(HEADS_UP_X, HEADS_UP_ROWS[row]);
            LineReading line = readLineAt(f, p.x, p.y);
            EXPECT_TRUE(line.ok) << c.name << ", heads-up line " << row + 1 << ": " << line.error;
            EXPECT_EQ(line.text, c.headsUp[row]) << c.name << ", heads-up line " << row + 1;
        }
        // A case that left blocks as {} has a null first entry, so noBlock is used instead.
        const char* const* blocks = c.blocks[0] ? c.blocks : noBlock;
        for (int row = 0; row < BLOCK_LINES; ++row) {
            WindowPoint p = projectText(BLOCK_X, BLOCK_ROWS[row]);
            // Every block line is read only up to the projected text-plane x of 4.5, which keeps
            // ink to the right of the block out of the reading.
            LineReading line = readLineAt(f, p.x, p.y, blockRight);
            EXPECT_TRUE(line.ok) << c.name << ", block line at y = " << BLOCK_ROWS[row] << ": "
                                 << line.error;
            EXPECT_EQ(line.text, blocks[row])
                << c.name << ", block line at y = " << BLOCK_ROWS[row];
        }
    }
}

TEST_F(OverlayTest, TwoBlocksAtOnceEachReadAndOverlapWhereTheirLinesMeet)
{
    // The death block (y = 2 ... 0) and the level block (y = 0 ... -3) share the line at y = 0.
    gameState.skill = SKILL_HARD;
    gameState.level = 4;
    gameState.snakes = 2;
    gameState.dead = true;
    Shot deathOnly = frame();
    gameState.dead = false;
    gameState.levelDone = true;
    Shot levelOnly = frame();
    gameState.dead = true;
    Shot both = frame();

    const int blockRight = static_cast<int>(projectText(4.5, 0).x);
    // The row at y = 0 is null because two lines overlap there and neither can be read; the pixel
    // comparison below checks that row instead. The level bonus is 900 for level 4 at Hard.
    const char* expected[BLOCK_LINES] = {
        "", "Press SPACE to continue", "1. Start New Game", nullptr, "Level Bonus = 900",
        "", "Press SPACE to continue"};
    for (int row = 0; row < BLOCK_LINES; ++row) {
        if (expected[row] == nullptr) continue;
        WindowPoint p = projectText(BLOCK_X, BLOCK_ROWS[row]);
        LineReading line = readLineAt(both, p.x, p.y, blockRight);
        EXPECT_TRUE(line.ok) << "y = " << BLOCK_ROWS[row] << ": " << line.error;
        EXPECT_EQ(line.text, expected[row]) << "y = " << BLOCK_ROWS[row];
    }
    // At y = 0 "2. Exit to Windows" and "Level 4" lie on one another: the ink of both.
    WindowPoint p = projectText(BLOCK_X, 0.0);
    EXPECT_EQ(readLineAt(deathOnly, p.x, p.y, blockRight).text, "2. Exit to Windows");
    EXPECT_EQ(readLineAt(levelOnly, p.x, p.y, blockRight).text, "Level 4");
    // Pixel-exact: over the shared row's band, the combined frame must be lit exactly where either
    // lone frame is lit. No pixel may be lost, and none may be added.
    int base = static_cast<int>(p.y), differing = 0, inked = 0;
    for (int y = base - 6; y <= base + 16; ++y) {
        for (int x = static_cast<int>(p.x) - 3; x < blockRight; ++x) {
            bool union_ = lit(deathOnly, x, y) || lit(levelOnly, x, y);
            differing += union_ != lit(both, x, y) ? 1 : 0;
            inked += union_ ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(differing, 0) << "pixels of the shared line that are not the two lines' ink";
}

// With every screen flag cleared, each heads-up row carries ink and the half rows between them
// carry none. Every block row from y = -3 to 3 at BLOCK_X stays dark.
TEST_F(OverlayTest, TheHeadsUpRowsAlwaysShowAndNothingElseWithoutAScreen)
{
    Shot f = frame();
    for (double y : HEADS_UP_ROWS) {
        EXPECT_GT(lineInk(f, HEADS_UP_X, y), 0) << "heads-up row at y = " << y;
    }
    for (double y : {0.5, -0.5}) {
        EXPECT_EQ(lineInk(f, HEADS_UP_X, y), 0) << "no row at y = " << y;
    }
    for (int y = -3; y <= 3; ++y) {
        EXPECT_EQ(lineInk(f, BLOCK_X, y), 0) << "screen row at y = " << y;
    }
}

// Which screen rows at x = -6 carry text for a set of flags and values.
struct ScreenCase {
    const char* name;
    bool skillMenu, dead, paused, levelDone;
    int skill, level, snakes;
    // Rows are given for y = 3 down to -3. For example, "####.#." for an unknown skill leaves the
    // row at y = -1 empty, where the current skill would stand.
    const char* rows;  // for y = 3, 2, 1, 0, -1, -2, -3: '#' text, '.' none
};

TEST_F(OverlayTest, EachScreenShowsItsBlockWhenItsFlagIsSet)
{
    const ScreenCase cases[] = {
        {"skill menu", true, false, false, false, 1, 1, 5, "######."},
        {"skill menu, unknown skill", true, false, false, false, 7, 1, 5, "####.#."},
        {"death", false, true, false, false, 1, 1, 2, ".###..."},
        {"game over", false, true, false, false, 1, 1, 0, ".###..."},
        {"pause", false, false, true, false, 1, 1, 5, "...##.."},
        {"level 3 done", false, false, false, true, 1, 3, 5, "...####"},
        {"level 2 done", false, false, false, true, 4, 2, 5, "...##.#"},
        {"level done, unknown skill", false, false, false, true, 0, 3, 5, "...#.##"},
        {"pause over death", false, true, true, false, 1, 1, 5, ".####.."},
    };
    // Only the presence of ink is checked here, in a 320-pixel band from BLOCK_X.
    // EveryLineReadsExactly checks the words.
    for (const ScreenCase& c : cases) {
        gameState.skillMenu = c.skillMenu;
        gameState.dead = c.dead;
        gameState.paused = c.paused;
        gameState.levelDone = c.levelDone;
        gameState.skill = c.skill;
        gameState.level = c.level;
        gameState.snakes = c.snakes;
        Shot f = frame();
        for (int row = 0; row < BLOCK_LINES; ++row) {
            double y = BLOCK_ROWS[row];
            bool wanted = c.rows[row] == '#';
            EXPECT_EQ(lineInk(f, BLOCK_X, y, 320) > 0, wanted) << c.name << ", row y = " << y;
        }
    }
}

TEST_F(OverlayTest, GameOverReplacesTheContinueLine)
{
    gameState.dead = true;
    gameState.snakes = 1;
    Shot more = frame();
    gameState.snakes = 0;
    Shot over = frame();
    // "GAME OVER!" is much shorter than "Press SPACE to continue".
    WindowPoint p = projectText(BLOCK_X, 2.0);
    int left = static_cast<int>(p.x), base = static_cast<int>(p.y);
    // 120 pixels past the line's start, "GAME OVER!" has already ended while "Press SPACE to
    // continue" still goes on. Ink past that column therefore tells the two lines apart.
    int farPart = static_cast<int>(p.x) + 120;
    EXPECT_GT(inkIn(more, farPart, base - 5, farPart + 200, base + 13), 0);
    EXPECT_EQ(inkIn(over, farPart, base - 5, farPart + 200, base + 13), 0);
    // The game-over line is still drawn: its ink lies before that column.
    EXPECT_GT(inkIn(over, left, base - 5, farPart, base + 13), 0);
}

}  // namespace
