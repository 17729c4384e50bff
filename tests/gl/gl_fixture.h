// SPDX-License-Identifier: MIT
// gl_fixture.h: an 800x600 SDL window with a GL compatibility context on a private Xvfb.
//
// The context gets the shell's projection (viewport 800x600, 45 degrees, 800/600, near 1,
// far 100, model-view identity). Frames are read back from the back buffer before any swap.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "glyph_reader.h"
#include "picture.h"
#include "shell/platform.h"
#include "x_server.h"

// The rules' platform doubles: fakeTickCount is the tick count initGame seeds with (1 unless a
// test sets it).
#include "platform_doubles.h"

// The number of GLU quadrics made and not yet deleted.
extern int liveQuadrics;
// Spheres drawn through gluSphere, and how many of them with back faces culled (culling on,
// back faces, counter-clockwise fronts as GLU's outward spheres have them).
extern int spheresDrawn;
extern int spheresDrawnCulled;

// A window position in pixels, y from the bottom as GL counts.
struct WindowPoint {
    double x;
    double y;
};

// The GL tests read a frame (a Shot, rows from the top) at GL's window positions: x from the
// left, y from the bottom, in the 800 x 600 window.
const uint8_t* pixelAt(const Shot& f, int x, int y);
inline int red(const Shot& f, int x, int y)
{
    return pixelAt(f, x, y)[0];
}
inline int green(const Shot& f, int x, int y)
{
    return pixelAt(f, x, y)[1];
}
inline int blue(const Shot& f, int x, int y)
{
    return pixelAt(f, x, y)[2];
}
inline bool lit(const Shot& f, int x, int y)
{
    return red(f, x, y) > 64 || green(f, x, y) > 64 || blue(f, x, y) > 64;
}
// Lit pixels in the box [x0, x1] x [y0, y1], clipped to the window.
int inkIn(const Shot& f, int x0, int y0, int x1, int y1);
// The frame as text ink, rows from the top: every white pixel is ink.
InkImage frameInk(const Shot& f);

// Reads the line whose raster position is at window position (x, y) (GL's own: y from the
// bottom) with the game's glyphs; the line may run up to column `right`.
LineReading readLineAt(const Shot& frame, double x, double y, int right = 800);

class GlTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The shell's projection and viewport, model-view identity.
    static void applyShellProjection();
    // Opens and closes the window and context (the suite holds one; re-creation tests more).
    static bool openWindow();
    static void closeWindow();

    // Where (x, y, 0) of a plane lying `distance` units in front of the camera lands.
    static WindowPoint project(double x, double y, double distance);
    static WindowPoint projectField(double x, double y)
    {
        return project(x, y, PLAYFIELD_DISTANCE);
    }
    static WindowPoint projectText(double x, double y) { return project(x, y, TEXT_DISTANCE); }

    static Shot readFrame();
    // Deletes what a drawing test made in the context: the font's lists and both quadrics.
    static void releaseDrawing();
    // An opaque device-context handle for the font functions.
    static HDC deviceContext() { return reinterpret_cast<HDC>(window); }

protected:
    void SetUp() override;

    static XServer* xvfb;
    static SDL_Window* window;
    static SDL_GLContext context;
};
