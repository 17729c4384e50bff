// SPDX-License-Identifier: MIT
// journal_cross_test.cpp: the same journal on both programs - a game recorded by the Windows
// program replays to the same digest on the Linux program, and a game the Linux program
// recorded replays to the same digest on the Windows program.
#include "game_session.h"

#include <X11/keysym.h>

#include <cstdio>

#ifndef SPHERE_SNAKE_LINUX_EXE
#error "SPHERE_SNAKE_LINUX_EXE names the Linux program"
#endif

namespace {

using JournalCross = GameSession;

// A short game through `player` with --record FILE: started at Easy, turned left, lost at the
// border, quit with '2'. The heads-up the death screen showed, in *hud.
void recordShortGame(OutsidePlayer& player, const std::string& file, const std::string& label,
                     HeadsUp* hud)
{
    ASSERT_TRUE(player.start(label, {"--record", file})) << player.error();
    ASSERT_TRUE(player.answerStartQuestion(false)) << player.error();
    ASSERT_NE(player.waitForGameWindow(), 0u) << player.error();
    ASSERT_TRUE(player.waitForScreen(GameScreen::SkillMenu, 15000, label + "-menu"));
    Projection v = player.view();
    ASSERT_TRUE(player.holdKeyUntilScreen(XK_space, GameScreen::Running, 5000, label + "-start"));
    ASSERT_TRUE(player.holdKeyUntil(
        XK_Left,
        [&](const Shot& s) {
            SceneView scene = readScene(s, v);
            return scene.hasHead && scene.head.x < 0;
        },
        5000, label + "-left"));
    Shot lost;
    ASSERT_TRUE(player.waitForScreen(GameScreen::Death, 15000, label + "-lost", &lost));
    *hud = player.readHeadsUp(lost, v);
    ASSERT_TRUE(hud->ok) << hud->error;
    int code = -1;
    ASSERT_TRUE(player.holdKeyUntilExit(XK_2, 10000, &code)) << player.error();
    EXPECT_EQ(code, 0);
}

// Replays FILE with --fast through `player`: the lines it printed.
std::string replayFast(OutsidePlayer& player, const std::string& file, const std::string& label)
{
    int code = -1;
    EXPECT_TRUE(player.start(label, {"--replay", file, "--fast"})) << player.error();
    EXPECT_TRUE(player.waitForExit(30000, &code)) << player.error();
    const std::string said = player.output(label);
    EXPECT_EQ(code, 0) << said;
    return said;
}

// The 16 hexadecimal digits after "digest: ", "" when there are none.
std::string digestOf(const std::string& said)
{
    const size_t at = said.find("digest: ");
    return at == std::string::npos ? "" : said.substr(at + 8, 16);
}

int pointsOf(const std::string& said)
{
    const size_t at = said.find("points: ");
    return at == std::string::npos ? -1 : std::atoi(said.c_str() + at + 8);
}

TEST_F(JournalCross, AJournalOfEitherProgramReplaysToTheSameDigestOnTheOther)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(1024, 768));
    LinuxTarget linuxProgram(SPHERE_SNAKE_LINUX_EXE);
    std::unique_ptr<OutsidePlayer> linuxPlayer = playerFor(linuxProgram);

    HeadsUp windowsHud, linuxHud;
    ASSERT_NO_FATAL_FAILURE(recordShortGame(layerPlayer(), "windows.sj", "windows-record", &windowsHud));
    ASSERT_NO_FATAL_FAILURE(recordShortGame(*linuxPlayer, "linux.sj", "linux-record", &linuxHud));

    const struct {
        const char* file;
        const HeadsUp* hud;
    } journals[] = {{"windows.sj", &windowsHud}, {"linux.sj", &linuxHud}};
    for (const auto& j : journals) {
        const std::string onWindows = replayFast(layerPlayer(), j.file, std::string(j.file) + "-windows");
        const std::string onLinux =
            replayFast(*linuxPlayer, j.file, std::string(j.file) + "-linux");
        EXPECT_NE(onWindows.find("the replay matches"), std::string::npos) << onWindows;
        EXPECT_NE(onLinux.find("the replay matches"), std::string::npos) << onLinux;
        EXPECT_EQ(digestOf(onWindows).size(), 16u) << onWindows;
        EXPECT_EQ(digestOf(onWindows), digestOf(onLinux)) << j.file;
        EXPECT_EQ(pointsOf(onWindows), j.hud->points) << onWindows;
        EXPECT_EQ(pointsOf(onLinux), j.hud->points) << onLinux;
        std::printf("%s: digest %s on both programs\n", j.file, digestOf(onLinux).c_str());
    }
}

}  // namespace
