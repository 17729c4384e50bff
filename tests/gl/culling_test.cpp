// SPDX-License-Identifier: MIT
// culling_test.cpp: culling the snake's back faces keeps the picture. Every scene of a table is
// drawn with and without culling and the two frames compared pixel by pixel: they may differ
// only in a few pixels on the outline of a sphere, where a back face drawn before the front
// half that hides it would add its colour under additive blending. The first frame after a
// set-up, lit from behind the camera, may also differ inside a sphere, by a level or two.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gl_fixture.h"
#include "render/render.h"

namespace {

const Vec3 farAway = {100.0f, 100.0f, 0.0f};
const double pi = 3.14159265358979323846;
// Half the height of the view at distance 1.
const double halfView = std::tan(FIELD_OF_VIEW_DEGREES / 2 * pi / 180.0);
// One window pixel in playfield units, in the playfield plane.
const double pixelUnits = 1.0 / Projection{}.pixelsPerUnit();
// How far from a sphere's true outline a differing pixel may lie, in pixels.
const double outlineReach = 1.5;
// The most differing pixels a scene may have for each snake sphere in view.
const int differingPerSphere = 2;
// How far a pixel off the outlines may differ in the first frame after a set-up, in levels.
const int firstFrameInside = 2;

// The field's cells: FIELD_CELLS columns from the left border's first cell, as many rows from
// the bottom border's.
const int fieldCells = FIELD_CELLS;

Vec3 cellAt(int column, int row)
{
    return {static_cast<float>(FIELD_LEFT + CELL_SIZE * (column + 1)),
            static_cast<float>(FIELD_BOTTOM + CELL_SIZE * (row + 1)), 0.0f};
}

// The head and `length` segments along a serpentine of rows that starts at the left end of
// `firstRow`, the head leading.
void layOutSnake(int length, int firstRow = 0)
{
    auto cell = [&](int k) {
        int row = k / fieldCells, column = k % fieldCells;
        return cellAt(row % 2 == 0 ? column : fieldCells - 1 - column, firstRow + row);
    };
    snake.head = cell(length);
    for (int i = 0; i < length; ++i) snake.body[i] = cell(length - 1 - i);
    snake.length = length;
}

// Spheres one cell apart, not touching: the head and segments on every second cell of every
// second row, starting at (column0, row0) and skipping the first `skip` such cells. Eight of
// these put a sphere on every cell of the field.
void layOutLattice(int column0, int row0, int skip)
{
    std::vector<Vec3> cells;
    for (int row = row0; row < fieldCells; row += 2) {
        for (int column = column0; column < fieldCells; column += 2)
            cells.push_back(cellAt(column, row));
    }
    const int count = std::min(static_cast<int>(cells.size()) - skip, 1 + SNAKE_MAX_SEGMENTS);
    snake.head = cells[skip];
    for (int i = 1; i < count; ++i) snake.body[i - 1] = cells[skip + i];
    snake.length = count - 1;
}

// A sphere in view: its centre and tessellation (slices = stacks).
struct Ball {
    Vec3 centre;
    int detail;
};

// The spheres the scene state puts in the frame; the snake's first.
std::vector<Ball> ballsOfScene()
{
    std::vector<Ball> balls;
    balls.push_back({snake.head, 16});
    for (int i = 0; i < snake.length; ++i) balls.push_back({snake.body[i], 16});
    balls.push_back({{gameState.appleX, gameState.appleY, 0.0f}, 8});
    if (gameState.bonusVisible) balls.push_back({{gameState.bonusX, gameState.bonusY, 0.0f}, 8});
    return balls;
}

// Whether the window pixel (x, y) lies on a sphere's outline: the line of sight through its
// centre passes the sphere's centre at about the radius. The tessellated outline lies inside
// the true one by up to r (1 - cos(pi / detail)).
bool onOutline(const std::vector<Ball>& balls, int x, int y)
{
    const double aspect = 800.0 / 600.0;
    const double dx = ((x + 0.5) / 400.0 - 1.0) * halfView * aspect;
    const double dy = ((y + 0.5) / 300.0 - 1.0) * halfView;
    const double length = std::sqrt(dx * dx + dy * dy + 1.0);
    for (const Ball& ball : balls) {
        const double cx = ball.centre.x, cy = ball.centre.y,
                     cz = ball.centre.z - PLAYFIELD_DISTANCE;
        // |c x d| / |d|: the distance of the centre from the line of sight.
        const double ex = cy * -1.0 - cz * dy, ey = cz * dx - cx * -1.0, ez = cx * dy - cy * dx;
        const double distance = std::sqrt(ex * ex + ey * ey + ez * ez) / length;
        const double sag = SPHERE_RADIUS * (1.0 - std::cos(pi / ball.detail));
        const double reach = outlineReach * pixelUnits;
        if (distance >= SPHERE_RADIUS - sag - reach && distance <= SPHERE_RADIUS + reach)
            return true;
    }
    return false;
}

struct Scene {
    const char* name;
    std::function<void()> arrange;
    bool screenText = false;  // a screen's lines show at the left of the field
};

// Lit pixels in the 120 x 14 box whose lower left corner is the raster position (x, y) of the
// text plane: the start of one line of text.
int lineInk(const Shot& f, double x, double y)
{
    WindowPoint p = GlTest::projectText(x, y);
    int left = static_cast<int>(p.x), bottom = static_cast<int>(p.y);
    return inkIn(f, left, bottom, left + 120, bottom + 14);
}

class CullingTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        gameState = GameState();
        gameState.appleX = 3.0f;
        gameState.appleY = 3.0f;
        gameState.bonusX = farAway.x;
        gameState.bonusY = farAway.y;
        gameState.level = 1;
        gameState.snakes = 3;
        gameState.applesNeeded = 10;
        gameState.appleSphere = gluNewQuadric();
        gluQuadricNormals(gameState.appleSphere, GLU_SMOOTH);
        std::memset(static_cast<void*>(&snake), 0, sizeof snake);
        snake.radius = static_cast<float>(SPHERE_RADIUS);
        snake.sphere = gluNewQuadric();
        gluQuadricNormals(snake.sphere, GLU_SMOOTH);
        createTextFont(deviceContext());
        setUpScene();
        // The first frame after set-up is lit from another place; start from the second.
        drawFrame();
    }

    void TearDown() override
    {
        cullSnakeBackFaces = true;
        releaseDrawing();
    }

    // A frame with or without culling; the first after a set-up, as after a start-up, or a later one.
    static Shot frame(bool culled, bool first)
    {
        cullSnakeBackFaces = culled;
        if (first) {
            glLoadIdentity();
            setUpScene();
        }
        drawFrame();
        Shot f = readFrame();
        cullSnakeBackFaces = true;
        return f;
    }
};

TEST_F(CullingTest, CulledFramesMatchUnculledOnesButForSphereOutlines)
{
    const Scene scenes[] = {
        {"length 3", [] { layOutSnake(3); }},
        {"length 50", [] { layOutSnake(50); }},
        {"length 100", [] { layOutSnake(100); }},
        {"length 100 across the middle", [] { layOutSnake(100, 9); }},
        {"length 100 in the top rows", [] { layOutSnake(100, 18); }},
        {"head entering the apple",
         [] {
             layOutSnake(3);
             gameState.appleX = snake.head.x - 0.125f;
             gameState.appleY = snake.head.y;
         }},
        {"head on the apple",
         [] {
             layOutSnake(3);
             gameState.appleX = snake.head.x;
             gameState.appleY = snake.head.y;
         }},
        {"bonus apple showing",
         [] {
             layOutSnake(50);
             gameState.bonusVisible = true;
             gameState.bonusX = -5.0f;
             gameState.bonusY = 4.0f;
         }},
        {"bonus apple by the apple",
         [] {
             layOutSnake(3);
             gameState.bonusVisible = true;
             gameState.bonusX = gameState.appleX + 0.5f;
             gameState.bonusY = gameState.appleY;
         }},
        {"skill menu",
         [] {
             layOutSnake(3);
             gameState.skillMenu = true;
         },
         true},
        {"playing",
         [] {
             layOutSnake(50);
             gameState.playing = true;
         }},
        {"paused",
         [] {
             layOutSnake(50);
             gameState.paused = true;
         },
         true},
        {"death",
         [] {
             layOutSnake(50);
             gameState.dead = true;
         },
         true},
        {"game over",
         [] {
             layOutSnake(50);
             gameState.dead = true;
             gameState.snakes = 0;
         },
         true},
        {"level complete",
         [] {
             layOutSnake(50);
             gameState.levelDone = true;
         },
         true},
        // Every cell of the field, for the spheres seen at every angle.
        {"even columns, even rows", [] { layOutLattice(0, 0, 0); }},
        {"even columns, even rows, rest", [] { layOutLattice(0, 0, 101); }},
        {"odd columns, even rows", [] { layOutLattice(1, 0, 0); }},
        {"odd columns, even rows, rest", [] { layOutLattice(1, 0, 101); }},
        {"even columns, odd rows", [] { layOutLattice(0, 1, 0); }},
        {"even columns, odd rows, rest", [] { layOutLattice(0, 1, 101); }},
        {"odd columns, odd rows", [] { layOutLattice(1, 1, 0); }},
        {"odd columns, odd rows, rest", [] { layOutLattice(1, 1, 101); }},
    };
    for (int pass = 0; pass < 2; ++pass) {
        const bool first = pass == 1;
        for (const Scene& scene : scenes) {
            const std::string label = std::string(scene.name) + (first ? ", first frame" : "");
            SCOPED_TRACE(label);
            gameState.bonusVisible = false;
            gameState.skillMenu = gameState.playing = gameState.paused = false;
            gameState.dead = gameState.levelDone = false;
            gameState.snakes = 3;
            gameState.appleX = 3.0f;
            gameState.appleY = 3.0f;
            scene.arrange();
            const std::vector<Ball> balls = ballsOfScene();
            const int snakeSpheres = 1 + snake.length;

            // Culled: the snake's spheres, never the apples.
            spheresDrawn = spheresDrawnCulled = 0;
            const Shot culled = frame(true, first);
            EXPECT_EQ(spheresDrawn, static_cast<int>(balls.size()));
            EXPECT_EQ(spheresDrawnCulled, snakeSpheres);
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
            // The text is part of the picture compared: the heads-up display, and the screen's lines.
            EXPECT_GT(lineInk(culled, HEADS_UP_X, HEADS_UP_ROWS[1]), 20);
            if (scene.screenText) {
                EXPECT_GT(lineInk(culled, BLOCK_X, 0.0), 20);
            }
            spheresDrawn = spheresDrawnCulled = 0;
            const Shot unculled = frame(false, first);
            EXPECT_EQ(spheresDrawn, static_cast<int>(balls.size()));
            EXPECT_EQ(spheresDrawnCulled, 0);
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

            int differing = 0, inside = 0, largest = 0, largestInside = 0;
            std::string where;
            for (int y = 0; y < 600; ++y) {
                for (int x = 0; x < 800; ++x) {
                    const unsigned char* a = pixelAt(culled, x, y);
                    const unsigned char* b = pixelAt(unculled, x, y);
                    int difference = 0;
                    for (int c = 0; c < 3; ++c) {
                        difference = std::max(difference, std::abs(a[c] - b[c]));
                    }
                    if (difference == 0) continue;
                    ++differing;
                    largest = std::max(largest, difference);
                    if (!onOutline(balls, x, y)) {
                        largestInside = std::max(largestInside, difference);
                        if (++inside <= 5) {
                            where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        }
                    }
                }
            }
            std::printf(
                "%-43s %3d snake spheres: %2d pixels differ (by up to %3d), %2d off the "
                "outlines (by up to %d)\n",
                label.c_str(), snakeSpheres, differing, largest, inside, largestInside);
            if (first) {
                EXPECT_LE(largestInside, firstFrameInside) << "off the outlines, first at" << where;
            } else {
                EXPECT_EQ(inside, 0)
                    << "pixels off every sphere's outline differ, first at" << where;
            }
            EXPECT_LE(differing, differingPerSphere * snakeSpheres);
        }
    }
}

}  // namespace
