// SPDX-License-Identifier: MIT
// glyph_dump.cpp: draws the 96 glyphs (32 to 127) of the game's text font, made as the game
// makes them (CreateFontA, bold 16-pixel "Times New Roman", wglUseFontBitmapsA), into an image,
// so that a reader of the game's screen knows the glyphs this Windows system draws.
//
//   GlyphDump <name>    writes <name>.pgm and <name>.txt in the current folder
//
// <name>.pgm: binary PGM, 512 x 192, white glyphs on black, 16 glyphs per row in cells of
// 32 x 32 pixels, glyph c in column (c - 32) % 16 and row (c - 32) / 16 from the top; each
// glyph is drawn from the raster position 4 pixels from the cell's left edge and 8 pixels above
// its bottom edge (the baseline).
// <name>.txt: "face <the face GDI chose>", then one line per glyph "glyph <c> <advance of its
// list> <advance GDI gives its bitmap>", then "empty-bitmap-list <advance>": how far a display
// list holding a glBitmap with no pixels moves the raster position (such lists are how empty
// glyphs, the space, are made). Exit code 0 when everything was written.
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int firstGlyph = 32;
const int glyphCount = 96;
const int cell = 32;
const int columns = 16;
const int rows = glyphCount / columns;
const int width = columns * cell;
const int height = rows * cell;
const int originX = 4;
const int baseline = 8;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

int fail(const char* what)
{
    std::printf("GlyphDump: %s (error %lu)\n", what, GetLastError());
    return 1;
}

// How far calling a list moves the raster position along x, from (x, y).
float listAdvance(GLuint list, int x, int y)
{
    glRasterPos2i(x, y);
    glCallList(list);
    GLfloat position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0] - static_cast<float>(x);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: GlyphDump <name>\n");
        return 2;
    }
    const std::string name = argv[1];
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "GlyphDump";
    if (!RegisterClassA(&windowClass)) return fail("RegisterClassA");
    HWND window =
        CreateWindowExA(0, "GlyphDump", "Glyph Dump", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        0, 0, width, height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return fail("CreateWindowExA");
    ShowWindow(window, SW_SHOW);
    HDC dc = GetDC(window);

    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    int chosen = ChoosePixelFormat(dc, &format);
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) return fail("no pixel format");
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr || !wglMakeCurrent(dc, context)) return fail("no OpenGL context");

    // The game's font, made the game's way.
    GLuint base = glGenLists(glyphCount);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Times New Roman");
    HGDIOBJ previous = SelectObject(dc, font);
    if (!wglUseFontBitmapsA(dc, firstGlyph, glyphCount, base)) return fail("wglUseFontBitmapsA");
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    // GDI's own advance of each glyph's monochrome bitmap, which its list is meant to move.
    std::vector<int> gdiAdvance(glyphCount, -1);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < glyphCount; i++) {
        GLYPHMETRICS metrics;
        if (GetGlyphOutlineA(dc, firstGlyph + i, GGO_BITMAP, &metrics, 0, nullptr, &identity) !=
            GDI_ERROR)
            gdiAdvance[i] = metrics.gmCellIncX;
    }
    SelectObject(dc, previous);
    DeleteObject(font);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);

    std::vector<float> advance(glyphCount);
    for (int i = 0; i < glyphCount; i++) {
        int x = (i % columns) * cell + originX;
        int y = height - (i / columns + 1) * cell + baseline;
        advance[i] = listAdvance(base + i, x, y);
    }

    // A list holding a glBitmap with no pixels, moving 5 pixels: drawn nowhere (off the cells'
    // ink), it tells whether such a list keeps its move.
    GLuint probe = glGenLists(1);
    glNewList(probe, GL_COMPILE);
    glBitmap(0, 0, 0, 0, 5, 0, nullptr);
    glEndList();
    float emptyAdvance = listAdvance(probe, 0, 0);
    glFinish();

    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());

    FILE* image = std::fopen((name + ".pgm").c_str(), "wb");
    if (image == nullptr) return fail("cannot write the image");
    std::fprintf(image, "P5\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            const unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            unsigned char grey = pixel[0];
            if (pixel[1] > grey) grey = pixel[1];
            if (pixel[2] > grey) grey = pixel[2];
            std::fputc(grey, image);
        }
    }
    bool written = std::fclose(image) == 0;

    FILE* table = std::fopen((name + ".txt").c_str(), "wb");
    if (table == nullptr) return fail("cannot write the table");
    std::fprintf(table, "face %s\n", face);
    for (int i = 0; i < glyphCount; i++)
        std::fprintf(table, "glyph %d %g %d\n", firstGlyph + i, advance[i], gdiAdvance[i]);
    std::fprintf(table, "empty-bitmap-list %g\n", emptyAdvance);
    written = std::fclose(table) == 0 && written;

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return written ? 0 : 1;
}
