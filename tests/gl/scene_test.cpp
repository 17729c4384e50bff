// SPDX-License-Identifier: MIT
// scene_test.cpp: the scene as Mesa draws it - border, apples, snake, blending, end state.
#include <cmath>
#include <cstring>

#include "game/game_state.h"
#include "game_screen.h"
#include "gl_fixture.h"
#include "render/render.h"

namespace {

// A sphere far off to the side of the view.
const Vec3 farAway = {100.0f, 100.0f, 0.0f};

class SceneTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The field alone: apples and snake parked far outside the view, no text font.
        gameState = GameState();
        gameState.appleX = farAway.x;
        gameState.appleY = farAway.y;
        gameState.bonusX = farAway.x;
        gameState.bonusY = farAway.y;
        gameState.appleSphere = gluNewQuadric();
        gluQuadricNormals(gameState.appleSphere, GLU_SMOOTH);
        std::memset(static_cast<void*>(&snake), 0, sizeof snake);
        snake.radius = 0.25f;
        snake.head = farAway;
        snake.sphere = gluNewQuadric();
        gluQuadricNormals(snake.sphere, GLU_SMOOTH);
        fontBase = 0;
        glColor3f(1.0f, 1.0f, 1.0f);
        setUpScene();
        // The first frame after set-up is lit from another place; start from the second.
        drawFrame();
    }

    void TearDown() override { releaseDrawing(); }

    static Shot frame()
    {
        drawFrame();
        return readFrame();
    }

    // The pixel at the projected centre of a playfield cell.
    static const unsigned char* centre(const Shot& f, float x, float y)
    {
        WindowPoint p = projectField(x, y);
        return pixelAt(f, static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

// Whether a lit pixel lies within `reach` pixels of window point p.
bool litNear(const Shot& f, WindowPoint p, int reach)
{
    int x = static_cast<int>(std::lround(p.x));
    int y = static_cast<int>(std::lround(p.y));
    return inkIn(f, x - reach, y - reach, x + reach, y + reach) > 0;
}

TEST_F(SceneTest, BorderEdgesLieWhereTheProjectionPutsTheFieldOutline)
{
    Shot f = frame();
    // Points on each edge (middles and a unit from the corners) and points 0.3 inside and
    // outside it.
    struct Probe {
        double x, y;
        bool onLine;
    };
    const double midX = (FIELD_LEFT + FIELD_RIGHT) / 2, midY = (FIELD_BOTTOM + FIELD_TOP) / 2;
    const Probe probes[] = {
        {midX, FIELD_TOP, true},           {FIELD_RIGHT - 1, FIELD_TOP, true},    // top
        {midX, FIELD_BOTTOM, true},        {FIELD_LEFT + 1, FIELD_BOTTOM, true},  // bottom
        {FIELD_RIGHT, midY, true},         {FIELD_RIGHT, FIELD_TOP - 1, true},    // right
        {FIELD_LEFT, midY, true},          {FIELD_LEFT, FIELD_BOTTOM + 1, true},  // left
        {midX, FIELD_TOP + 0.3, false},    {midX, FIELD_TOP - 0.3, false},
        {midX, FIELD_BOTTOM - 0.3, false}, {midX, FIELD_BOTTOM + 0.3, false},
        {FIELD_RIGHT + 0.3, midY, false},  {FIELD_RIGHT - 0.3, midY, false},
        {FIELD_LEFT - 0.3, midY, false},   {FIELD_LEFT + 0.3, midY, false},
    };
    for (const Probe& probe : probes) {
        WindowPoint p = projectField(probe.x, probe.y);
        EXPECT_EQ(litNear(f, p, 2), probe.onLine) << "at (" << probe.x << ", " << probe.y << ")";
    }
    // The border is white.
    WindowPoint top = projectField(midX, FIELD_TOP);
    int x = static_cast<int>(top.x);
    int bestY = static_cast<int>(top.y);
    for (int y = bestY - 2; y <= bestY + 2; ++y) {
        if (red(f, x, y) > red(f, x, bestY)) bestY = y;
    }
    EXPECT_EQ(red(f, x, bestY), 255);
    EXPECT_EQ(green(f, x, bestY), 255);
    EXPECT_EQ(blue(f, x, bestY), 255);
}

TEST_F(SceneTest, ApplesAndSnakeShowInTheirColoursAtTheirCells)
{
    gameState.appleX = -4.0f;
    gameState.appleY = 3.0f;
    gameState.bonusX = 2.0f;
    gameState.bonusY = -4.0f;
    snake.head = {0.0f, 0.0f, 0.0f};
    snake.length = 2;
    snake.body[0] = {0.0f, -0.5f, 0.0f};
    snake.body[1] = {0.0f, -1.0f, 0.0f};

    gameState.bonusVisible = false;
    Shot hidden = frame();
    gameState.bonusVisible = true;
    Shot shown = frame();

    // Green apple: green dominates.
    const unsigned char* apple = centre(shown, -4.0f, 3.0f);
    EXPECT_GT(apple[1], 100);
    EXPECT_GT(apple[1], apple[0] + 60);
    EXPECT_GT(apple[1], apple[2] + 60);
    // Yellow bonus apple: red and green, little blue; only while bonusVisible is 1.
    const unsigned char* bonus = centre(shown, 2.0f, -4.0f);
    EXPECT_GT(bonus[0], 100);
    EXPECT_GT(bonus[1], 100);
    EXPECT_GT(bonus[0], bonus[2] + 60);
    EXPECT_FALSE(litNear(hidden, projectField(2.0, -4.0), 6));
    // White head: all three channels alike.
    const unsigned char* head = centre(shown, 0.0f, 0.0f);
    EXPECT_GT(head[0], 100);
    EXPECT_EQ(head[0], head[1]);
    EXPECT_EQ(head[1], head[2]);
    // Red segments.
    for (float y : {-0.5f, -1.0f}) {
        const unsigned char* segment = centre(shown, 0.0f, y);
        EXPECT_GT(segment[0], 100) << y;
        EXPECT_GT(segment[0], segment[1] + 60) << y;
        EXPECT_GT(segment[0], segment[2] + 60) << y;
    }
    // Nothing beyond the tail.
    EXPECT_FALSE(litNear(shown, projectField(0.0, -1.5), 3));
}

TEST_F(SceneTest, ASphereFarOutsideTheViewLeavesNoTrace)
{
    snake.head = {1.0f, 1.0f, 0.0f};
    Shot without = frame();
    snake.length = 1;
    snake.body[0] = farAway;
    Shot with = frame();
    EXPECT_TRUE(with == without);
}

TEST_F(SceneTest, LengthZeroDrawsTheHeadOnlyAndLengthPastTheTableIsCut)
{
    snake.head = {1.0f, 1.0f, 0.0f};
    snake.body[0] = {1.0f, 0.5f, 0.0f};
    snake.length = 0;
    Shot headOnly = frame();
    EXPECT_TRUE(litNear(headOnly, projectField(1.0, 1.0), 0));
    EXPECT_FALSE(litNear(headOnly, projectField(1.0, 0.5), 3));

    // Every entry of the table sits far away; the length claims more than the table holds.
    for (Vec3& segment : snake.body) segment = farAway;
    snake.length = SNAKE_MAX_SEGMENTS + 50;
    Shot overlong = frame();
    EXPECT_TRUE(overlong == headOnly);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneTest, TheHeadEnteringTheAppleAddsItsColourWhereItIsNearer)
{
    // Apple at (1, 1), head half a radius to the right: they overlap on screen.
    gameState.appleX = 1.0f;
    gameState.appleY = 1.0f;
    Shot appleOnly = frame();
    gameState.appleX = farAway.x;
    snake.head = {1.125f, 1.0f, 0.0f};
    Shot headOnly = frame();
    gameState.appleX = 1.0f;
    Shot both = frame();

    // Near the head's centre the head is nearer: its colour adds to the apple's, saturating.
    WindowPoint inFront = projectField(1.2, 1.0);
    int x = static_cast<int>(inFront.x), y = static_cast<int>(inFront.y);
    ASSERT_GT(green(appleOnly, x, y), 0);
    ASSERT_GT(red(headOnly, x, y), 0);
    for (int c = 0; c < 3; ++c) {
        int sum = pixelAt(appleOnly, x, y)[c] + pixelAt(headOnly, x, y)[c];
        EXPECT_NEAR(pixelAt(both, x, y)[c], sum > 255 ? 255 : sum, 1) << "channel " << c;
    }
    // Near the apple's centre the head lies behind the apple's surface: it is discarded.
    WindowPoint behind = projectField(0.95, 1.0);
    x = static_cast<int>(behind.x);
    y = static_cast<int>(behind.y);
    ASSERT_GT(red(headOnly, x, y), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(pixelAt(both, x, y)[c], pixelAt(appleOnly, x, y)[c]) << "channel " << c;
    }
}

// The scenarios' reading of a frame: an apple lying on a segment adds up to a yellow sphere, as
// the bonus apple is; with no green apple in sight it is read as the apple on that segment.
TEST_F(SceneTest, TheScreenReadingTellsAnAppleOnASegmentFromTheBonusApple)
{
    struct Case {
        const char* name;
        FieldCell apple;
        bool bonusVisible;
        bool readAsBonus;  // a bonus apple read, at (2, -4)
    };
    const Case cases[] = {
        {"apple on the first segment", {0, -0.5f}, false, false},
        {"apple beside the snake, bonus apple shown", {-4, 3}, true, true},
        {"apple on the second segment, bonus apple hidden", {0, -1}, false, false},
    };
    for (const Case& c : cases) {
        gameState.appleX = c.apple.x;
        gameState.appleY = c.apple.y;
        gameState.bonusX = 2.0f;
        gameState.bonusY = -4.0f;
        gameState.bonusVisible = c.bonusVisible;
        snake.head = {0.0f, 0.0f, 0.0f};
        snake.length = 2;
        snake.body[0] = {0.0f, -0.5f, 0.0f};
        snake.body[1] = {0.0f, -1.0f, 0.0f};
        SceneView scene = readScene(frame(), Projection{});
        ASSERT_TRUE(scene.hasApple) << c.name;
        EXPECT_EQ(scene.apple, c.apple) << c.name << ": apple at " << describe(scene.apple);
        EXPECT_EQ(scene.hasBonus, c.readAsBonus) << c.name;
        if (c.readAsBonus) {
            EXPECT_EQ(scene.bonus, (FieldCell{2, -4})) << c.name;
        }
        EXPECT_EQ(scene.body.size(), 2u) << c.name;
        EXPECT_TRUE(scene.hasHead && scene.head == (FieldCell{0, 0})) << c.name;
    }
}

TEST_F(SceneTest, TheFrameEndsUnlitUnblendedWhiteAndSixteenUnitsAway)
{
    gameState.appleX = 1.0f;
    gameState.appleY = 1.0f;
    gameState.bonusVisible = true;
    snake.head = {0.0f, 0.0f, 0.0f};
    snake.length = 3;
    drawFrame();

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (GLfloat channel : colour) EXPECT_EQ(channel, 1.0f);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const GLfloat expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -16, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], expected[i]) << "element " << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneTest, SetUpGivesTheLightAndDepthStateWithLightingOff)
{
    glLoadIdentity();  // as the shell's viewport set-up leaves it
    setUpScene();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
    GLfloat diffuse[4], shininess = 0, width = 0;
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.7f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.7f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 8.0f);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    // Given under the identity: the light stands at (0, 1, 2) in eye coordinates.
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[1], 1.0f);
    EXPECT_EQ(position[2], 2.0f);
    // After a frame it stands at (0, 1, 2) of the playfield: 14 units in front of the camera.
    drawFrame();
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[2], -14.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
