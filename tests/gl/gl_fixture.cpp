// SPDX-License-Identifier: MIT
// gl_fixture.cpp: the private display, the SDL window and GL context, and frame read-back.
#include "gl_fixture.h"

#include "freetype_glyphs.h"
#include "game/game_state.h"
#include "game/snake.h"
#include "render/render.h"
#include "shell/game_window.h"
#include "shell/viewport.h"

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

XServer* GlTest::xvfb = nullptr;
SDL_Window* GlTest::window = nullptr;
SDL_GLContext GlTest::context = nullptr;

// The tests zero these counters before a frame and read them after: liveQuadrics rises and falls
// with the GLU wrappers below, and spheresDrawn counts every gluSphere call, of which
// spheresDrawnCulled counts only those drawn with back faces culled.
int liveQuadrics = 0;
int spheresDrawn = 0;
int spheresDrawnCulled = 0;

const uint8_t* pixelAt(const Shot& f, int x, int y)
{
    // Callers count y from the bottom, as GL does, while a Shot holds rows from the top: in a
    // 600-row shot, y = 0 reads row 599.
    return f.at(x, f.height - 1 - y);
}

int inkIn(const Shot& f, int x0, int y0, int x1, int y1)
{
    int count = 0;
    // Both corners are inclusive and clamped to the frame, so the box from x0 = 10 to x1 = 130
    // spans 121 columns, and a box wholly outside counts 0.
    for (int y = std::max(y0, 0); y <= std::min(y1, f.height - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, f.width - 1); ++x) {
            count += lit(f, x, y) ? 1 : 0;
        }
    }
    return count;
}

InkImage frameInk(const Shot& f)
{
    InkImage image(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            // Text is unlit white; lit spheres keep some colour.
            const uint8_t* p = f.at(x, y);
            if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) image.set(x, y, Ink::Inked);
        }
    }
    return image;
}

LineReading readLineAt(const Shot& frame, double x, double y, int right)
{
    const GlyphSet& glyphs = gameGlyphs();
    // The read area reaches past the glyph box by this many pixels on each side, for a line drawn
    // a pixel or two off its nominal raster position.
    const int slack = 2;
    // The pixel a glyph's origin lands on, and the baseline's row counted from the top.
    int penX = static_cast<int>(std::floor(x));
    // For example, y = 100.7 puts the baseline on row 499 from the top.
    int baseline = 599 - static_cast<int>(std::floor(y));
    InkArea area{penX - glyphs.overhang() - slack, baseline - glyphs.ascent() - slack, right,
                 baseline + glyphs.descent() + slack + 1};
    return readLine(glyphs, frameInk(frame), area, penX, baseline, slack);
}

void GlTest::SetUpTestSuite()
{
    fakeTickCount = 1;
    xvfb = new XServer();
    // A failed assertion here stops the suite's setup; each test's SetUp then fails on the null
    // context instead of drawing without one.
    ASSERT_TRUE(xvfb->startXvfb(1024, 768, 24)) << xvfb->error();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(openWindow()) << SDL_GetError();
}

void GlTest::TearDownTestSuite()
{
    closeWindow();
    SDL_Quit();
    delete xvfb;
    xvfb = nullptr;
}

void GlTest::SetUp()
{
    ASSERT_NE(context, nullptr);
    applyShellProjection();
    // Clears every pending GL error flag, so a test's own glGetError checks see only the errors
    // raised by its own calls.
    while (glGetError() != GL_NO_ERROR) {}
}

bool GlTest::openWindow()
{
    // A 2.1 compatibility context keeps the fixed-function calls the renderer and GLU make, such
    // as display lists and glLoadIdentity.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    // Double buffering lets readFrame read the back buffer, where drawFrame's picture stays
    // because no buffer swap happens before the read.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("gl test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    applyShellProjection();
    return true;
}

void GlTest::closeWindow()
{
    if (context) {
        // The context is released from the thread before it is deleted.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

void GlTest::applyShellProjection()
{
    resizeViewport(800, 600);
}

WindowPoint GlTest::project(double x, double y, double distance)
{
    // The tests' own projection of the 800 x 600 client area, never the shell's: GL's window
    // positions count rows from the bottom.
    const Projection view;
    double px = 0, py = 0;
    // A `distance` of zero projects the point at PLAYFIELD_DISTANCE, the playfield plane.
    view.toScreen(x, y, PLAYFIELD_DISTANCE - distance, &px, &py);
    return {px, view.height - py};
}

void GlTest::releaseDrawing()
{
    // The font takes 96 display lists from fontBase; zeroing it makes a second release skip them.
    if (fontBase != 0) glDeleteLists(fontBase, 96);
    fontBase = 0;
    gluDeleteQuadric(gameState.appleSphere);
    gluDeleteQuadric(snake.sphere);
    // Cleared, so a later release passes null, which the wrapper neither counts nor lets unbalance
    // liveQuadrics.
    gameState.appleSphere = nullptr;
    snake.sphere = nullptr;
}

Shot GlTest::readFrame()
{
    // GL hands the rows from the bottom up; a Shot holds them from the top.
    std::vector<uint8_t> rows(800 * 600 * 3, 0);
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps the 2400-byte rows tightly packed, matching the plain row stride the copy
    // below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    Shot frame;
    frame.width = 800;
    frame.height = 600;
    frame.rgb.resize(rows.size());
    for (int y = 0; y < 600; ++y) {
        // Row y from the top is GL's row 599 - y.
        std::copy_n(&rows[static_cast<size_t>(599 - y) * 800 * 3], 800 * 3,
                    &frame.rgb[static_cast<size_t>(y) * 800 * 3]);
    }
    return frame;
}

// GLU's quadric constructor and destructor, counted on their way to the library's own.
extern "C" GLUquadric* gluNewQuadric(void)
{
    using Create = GLUquadric* (*)(void);
    // RTLD_NEXT finds the next definition after this one in lookup order, the GLU library's; the
    // static keeps that lookup to the first call.
    static Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "gluNewQuadric"));
    GLUquadric* quadric = create();
    if (quadric) ++liveQuadrics;
    return quadric;
}

extern "C" void gluDeleteQuadric(GLUquadric* quadric)
{
    using Delete = void (*)(GLUquadric*);
    static Delete release = reinterpret_cast<Delete>(dlsym(RTLD_NEXT, "gluDeleteQuadric"));
    // Only a non-null quadric is counted down, mirroring the creation count.
    if (quadric) --liveQuadrics;
    release(quadric);
}

// GLU's sphere, counted with the culling state it is drawn under.
extern "C" void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks)
{
    using Draw = void (*)(GLUquadric*, GLdouble, GLint, GLint);
    static Draw draw = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "gluSphere"));
    GLint mode = 0, front = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    glGetIntegerv(GL_FRONT_FACE, &front);
    ++spheresDrawn;
    // A sphere counts as culled only with culling on, back faces chosen and counter-clockwise
    // fronts; any other combination counts as unculled.
    if (glIsEnabled(GL_CULL_FACE) && mode == GL_BACK && front == GL_CCW) ++spheresDrawnCulled;
    draw(quadric, radius, slices, stacks);
}
