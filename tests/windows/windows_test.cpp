// SPDX-License-Identifier: MIT
// windows_test.cpp: what only the Windows program shows: the icon resource on its window, the
// version information and manifest of the game and its launcher, the display-mode switch of
// Windows itself, and the glyphs of its text font as this Windows system (Wine, with "Times New
// Roman" shown as Liberation Serif) makes them. The glyph image (GlyphDump.exe's, see there)
// stays in the test's output folder for readers of the screen.
#include "game_session.h"

#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#ifndef SNAKE_ICON_PIXELS
#error "SNAKE_ICON_PIXELS must name the icon's RGBA pixels"
#endif
#if !defined(SNAKE_VERSION) || !defined(SNAKE_PUBLISHER_NAME) || !defined(SNAKE_COPYRIGHT_NOTICE)
#error "SNAKE_VERSION, SNAKE_PUBLISHER_NAME and SNAKE_COPYRIGHT_NOTICE must be the project's"
#endif

namespace {

using WindowsProgram = GameSession;

// The generator's RGBA values of the 32 x 32 icon (a C initialiser list, // comments).
std::vector<int> iconPixels()
{
    std::vector<int> values;
    std::ifstream in(SNAKE_ICON_PIXELS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0) continue;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            if (field.find_first_of("0123456789") != std::string::npos) {
                values.push_back(std::atoi(field.c_str()));
            }
        }
    }
    return values;
}

TEST_F(WindowsProgram, TheWindowShowsIcon101FromTheResources)
{
    std::vector<int> expected = iconPixels();
    ASSERT_EQ(expected.size(), 32u * 32u * 4u) << "cannot read " << SNAKE_ICON_PIXELS;
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ASSERT_NO_FATAL_FAILURE(launchWindowed());
    std::vector<uint32_t> argb;
    ASSERT_TRUE(windowIcon(32, &argb)) << "no 32 x 32 icon on the game window";
    int differing = 0;
    for (size_t p = 0; p < argb.size(); ++p) {
        const int* want = &expected[4 * p];
        int a = argb[p] >> 24 & 255, r = argb[p] >> 16 & 255, g = argb[p] >> 8 & 255,
            b = argb[p] & 255;
        if (r != want[0] || g != want[1] || b != want[2] || a != want[3]) ++differing;
    }
    EXPECT_EQ(differing, 0) << "of 1024 icon pixels";
    EXPECT_EQ(closeGame(), 0);
}

// ReadResources.exe's report ("key=value" lines), or an empty map when it cannot be read.
std::map<std::string, std::string> readReport(const std::string& path)
{
    std::map<std::string, std::string> report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::string::size_type equals = line.find('=');
        if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return report;
}

// A Windows program's path for a file of this machine (Wine's drive Z: is the root folder).
std::string windowsPath(const std::string& path)
{
    std::string converted = "Z:" + path;
    for (char& c : converted) {
        if (c == '/') c = '\\';
    }
    return converted;
}

// The project's version as the four numbers of a Windows version, "1.0.0" as "1.0.0.0".
std::string fourPartVersion(const std::string& version)
{
    std::string parts = version;
    for (int dots = static_cast<int>(std::count(version.begin(), version.end(), '.')); dots < 3;
         ++dots) {
        parts += ".0";
    }
    return parts;
}

// What Windows reads from both programs: the version information the file's Properties show,
// and the manifest, which Windows itself must accept (a manifest it refuses stops the program
// from starting), with the Common Controls 6 it selects, per-monitor DPI awareness and Windows 7
// to 11 as the supported systems.
TEST_F(WindowsProgram, BothProgramsCarryTheirVersionInformationAndTheManifest)
{
    struct Program {
        const char* path;
        const char* name;
        const char* description;
    };
    const Program programs[] = {
        {SNAKE_WINDOWS_TOOLS "/SphereSnake.exe", "SphereSnake", "Sphere Snake"},
        {SNAKE_WINDOWS_TOOLS "/packaging/SphereSnakeLauncher.exe", "SphereSnakeLauncher",
         "Sphere Snake launcher"},
    };
    ASSERT_NO_FATAL_FAILURE(
        startDisplay(1024, 768));  // Wine's own, even for programs without windows
    const std::set<std::string> supportedSystems = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const std::string report = std::string(program.name) + "-resources.txt";
        ChildProcess reader;
        ASSERT_TRUE(
            reader.start(std::vector<std::string>{"wine", SNAKE_WINDOWS_TOOLS "/ReadResources.exe",
                                                  windowsPath(program.path), report},
                         workDir, outDir + "/" + program.name + "-read-resources.log"));
        int code = -1;
        ASSERT_TRUE(reader.waitExit(60000, &code))
            << "ReadResources.exe did not end within a minute";
        std::map<std::string, std::string> read = readReport(workDir + "/" + report);
        std::string manifest;
        readFile(workDir + "/" + report + ".manifest", &manifest);
        // Kept for a look.
        writeFile(outDir + "/" + report, [&] {
            std::string all;
            for (const auto& entry : read) all += entry.first + "=" + entry.second + "\n";
            return all;
        }());
        EXPECT_EQ(code, 0) << "see " << outDir << "/" << program.name << "-read-resources.log";

        EXPECT_EQ(read["ProductName"], "Sphere Snake");
        EXPECT_EQ(read["FileDescription"], program.description);
        EXPECT_EQ(read["ProductVersion"], SNAKE_VERSION);
        EXPECT_EQ(read["FileVersion"], SNAKE_VERSION);
        EXPECT_EQ(read["fixed.ProductVersion"], fourPartVersion(SNAKE_VERSION));
        EXPECT_EQ(read["fixed.FileVersion"], fourPartVersion(SNAKE_VERSION));
        EXPECT_EQ(read["LegalCopyright"], SNAKE_COPYRIGHT_NOTICE);
        EXPECT_EQ(read["CompanyName"], SNAKE_PUBLISHER_NAME);
        EXPECT_EQ(read["OriginalFilename"], std::string(program.name) + ".exe");
        EXPECT_EQ(read["InternalName"], program.name);

        EXPECT_EQ(read["manifest.context"], "made") << "Windows refuses the manifest";
        EXPECT_EQ(read["manifest.dpiAware"], "true/pm");
        EXPECT_EQ(read["manifest.dpiAwareness"], "PerMonitor");
        EXPECT_TRUE(std::regex_search(
            read["comctl32.assembly"],
            std::regex("^Microsoft\\.Windows\\.Common-Controls,.*version=\"6\\.")))
            << "comctl32.dll comes from " << read["comctl32.assembly"];
        EXPECT_NE(read["comctl32.with-manifest"], read["comctl32.without-manifest"])
            << "the manifest does not change which comctl32.dll loads";
        std::set<std::string> systems;
        std::regex supportedOS("<supportedOS\\s+Id=\"(\\{[0-9a-f-]+\\})\"");
        for (std::sregex_iterator it(manifest.begin(), manifest.end(), supportedOS), end; it != end;
             ++it) {
            systems.insert((*it)[1]);
        }
        EXPECT_EQ(systems, supportedSystems);
    }
}

// Yes on a display that offers 800 x 600: Windows' own display-mode switch (Wine's, over
// XRandR) puts the display at 800 x 600 under a pop-up that covers it, and F1 gives the
// starting mode back.
TEST_F(WindowsProgram, FullScreenSwitchesTheDisplayTo800x600AndF1GivesItsModeBack)
{
    ASSERT_NO_FATAL_FAILURE(startModeDisplay("dummy-1024x768-800x600.conf"));
    if (IsSkipped()) return;
    ASSERT_EQ(displayMode(), "1024x768");
    ASSERT_NO_FATAL_FAILURE(launch("full-screen"));
    ASSERT_NO_FATAL_FAILURE(answerStartQuestion(true));
    ASSERT_NE(waitForGameWindow(), 0u);
    EXPECT_FALSE(errorBoxShown()) << "a mode switch failure was reported";
    EXPECT_TRUE(waitForDisplayMode("800x600")) << "the display runs " << displayMode();
    WindowGeometry place = windowGeometry();
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 800);
    EXPECT_EQ(place.height, 600);
    EXPECT_TRUE(fullScreenWindow()) << "the full-screen game has a frame";
    ASSERT_TRUE(waitForScreen(GameScreen::SkillMenu, 15000, "full-screen-menu"));
    ASSERT_TRUE(holdKeyUntilScreen(XK_space, GameScreen::Running, 10000, "running"));
    ASSERT_TRUE(holdKeyUntilScreen(XK_Escape, GameScreen::Pause, 10000, "paused"));
    EXPECT_EQ(holdKeyUntilExit(XK_F1), 0);
    EXPECT_TRUE(waitForDisplayMode("1024x768")) << "after F1 the display runs " << displayMode();
}

// What GlyphDump.exe wrote: the image and, per glyph, how far its display list and GDI advance.
struct GlyphDump {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;
    std::string face;
    std::map<int, std::pair<double, int>> advance;  // glyph: (list, GDI)
    double emptyBitmapList = -1;                    // the probe list's move
};

bool readDump(const std::string& name, GlyphDump* dump)
{
    std::ifstream image(name + ".pgm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    image >> magic >> dump->width >> dump->height >> maximum;
    image.get();
    if (magic != "P5" || dump->width <= 0 || dump->height <= 0 || maximum != 255) return false;
    dump->grey.resize(static_cast<size_t>(dump->width) * dump->height);
    image.read(reinterpret_cast<char*>(dump->grey.data()), static_cast<long>(dump->grey.size()));
    if (!image) return false;

    std::ifstream table(name + ".txt");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "face") {
            std::getline(fields >> std::ws, dump->face);
        } else if (kind == "glyph") {
            int glyph, gdi;
            double list;
            if (fields >> glyph >> list >> gdi) dump->advance[glyph] = {list, gdi};
        } else if (kind == "empty-bitmap-list") {
            fields >> dump->emptyBitmapList;
        }
    }
    return dump->advance.size() == 96;
}

// Ink pixels (brighter than mid-grey) in the cell of a glyph: 32 x 32, 16 to a row.
int cellInk(const GlyphDump& dump, int glyph)
{
    int column = (glyph - 32) % 16, row = (glyph - 32) / 16, ink = 0;
    for (int y = row * 32; y < row * 32 + 32; ++y) {
        for (int x = column * 32; x < column * 32 + 32; ++x) {
            if (dump.grey[static_cast<size_t>(y) * dump.width + x] > 128) ++ink;
        }
    }
    return ink;
}

// The advances of the glyphs 32 to 127 of bold Liberation Serif at 16 pixels, hinted for
// monochrome bitmaps, as FreeType gives them; empty when the font cannot be found or read.
std::map<int, int> liberationSerifBoldAdvances()
{
    std::map<int, int> advances;
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Serif:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FT_Library library;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FT_Init_FreeType(&library) == 0) {
        FT_Face face;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) == 0) {
            if (std::string(face->family_name) == "Liberation Serif" &&
                FT_Set_Pixel_Sizes(face, 0, 16) == 0) {
                for (int glyph = 32; glyph < 128; ++glyph) {
                    if (FT_Load_Char(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
                        advances[glyph] = static_cast<int>(face->glyph->advance.x >> 6);
                    }
                }
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return advances;
}

using WindowsFont = GameSession;

TEST_F(WindowsFont, TheGameFontIsLiberationSerifAndItsListsAdvanceAsTheFontDoesButTheSpace)
{
    std::map<int, int> liberation = liberationSerifBoldAdvances();
    ASSERT_EQ(liberation.size(), 96u) << "cannot read bold Liberation Serif";
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    ChildProcess dump;
    ASSERT_TRUE(
        dump.start(std::vector<std::string>{"wine", SNAKE_WINDOWS_TOOLS "/GlyphDump.exe", "glyphs"},
                   workDir, outDir + "/glyph-dump.log"));
    int code = -1;
    ASSERT_TRUE(dump.waitExit(60000, &code)) << "GlyphDump.exe did not end within a minute";
    ASSERT_EQ(code, 0) << "see " << outDir << "/glyph-dump.log";
    // Kept for the readers of the screen, and for a look.
    std::string bytes;
    for (const char* part : {".pgm", ".txt"}) {
        ASSERT_TRUE(readFile(workDir + "/glyphs" + part, &bytes));
        ASSERT_TRUE(writeFile(outDir + "/glyphs" + part, bytes));
    }

    GlyphDump glyphs;
    ASSERT_TRUE(readDump(workDir + "/glyphs", &glyphs)) << "see " << outDir << "/glyphs.*";
    EXPECT_EQ(glyphs.face, "Times New Roman");
    for (int glyph = 32; glyph < 128; ++glyph) {
        // "Times New Roman" is shown with Liberation Serif: every advance is that font's.
        EXPECT_EQ(glyphs.advance[glyph].second, liberation[glyph]) << "glyph " << glyph;
        if (glyph > 32 && glyph < 127) {
            EXPECT_GT(cellInk(glyphs, glyph), 0) << "glyph " << glyph << " draws nothing";
        }
        // Each glyph's list moves the raster position as far as the font advances, but the
        // space's: Wine makes an empty glyph's list from a glBitmap with no pixels, and Mesa
        // drops such a glBitmap from a list, its move with it (the probe list shows it).
        if (glyph != 32) {
            EXPECT_EQ(glyphs.advance[glyph].first, glyphs.advance[glyph].second)
                << "glyph " << glyph;
        }
    }
    EXPECT_EQ(cellInk(glyphs, 32), 0) << "the space draws";
    EXPECT_GT(liberation[32], 0);
    EXPECT_TRUE(glyphs.advance[32].first == liberation[32] ||
                glyphs.advance[32].first == glyphs.emptyBitmapList)
        << "the space's list moves " << glyphs.advance[32].first << " pixels";
}

}  // namespace
