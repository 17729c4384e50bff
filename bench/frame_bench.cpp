// SPDX-License-Identifier: MIT
// frame_bench.cpp: frames per second of the real renderer in an 800x600 game window on a
// private Xvfb, the empty frame and the full scene measured interleaved in one run.
//
// The window, its pixel format and context come from the shell's openGameWindow over the
// Linux stand-in, and initGame builds the font and the scene state, exactly as the game does.
// Each sample runs frame passes of one kind for a fixed time:
//   empty   PeekMessageA, glClear (colour, depth, stencil), SwapBuffers
//   length  PeekMessageA, updateFrame, drawFrame, SwapBuffers with the snake at 3, 50 or 100
//           segments, both apples, the heads-up display and the skill menu's six lines
// The kinds take turns in every round (the order rotates), so that the machine's drifts hit
// all of them alike; the first round only warms up (Mesa compiles its shaders then).
//
//   frame_bench [--rounds N] [--sample-ms MS] [--no-tuning] [--unculled] [--recorded]
//               [--breakdown]
// --recorded adds the full scene at length 100 with the game's hooks recording a journal (to a
// file in the temporary folder), interleaved with the same scene unrecorded.
// --no-tuning leaves out the stand-in's process tuning (standinTuneProcess), to show its effect.
// --unculled adds the three lengths drawn without culling the snake's back faces
// (cullSnakeBackFaces off) to the same rounds, and to the breakdown.
#include "bench_util.h"
#include "game/game_state.h"
#include "game/journal.h"
#include "render/render.h"
#include "rules_harness.h"
#include "shell/game_window.h"
#include "shell/standin/tuning.h"
#include "x_server.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Kind {
    const char* name;
    int length;     // -1: the empty frame
    bool culled;    // the snake's back faces culled, as the game draws them
    bool recorded;  // the update runs through the recording hooks
    std::vector<double> fps;
    std::vector<double> cpuMs;     // this process's CPU time per frame, all threads
    std::vector<double> serverMs;  // the X server's CPU time per frame
};

pid_t serverPid = -1;

GameWindow window;
KeyTable keys;
AppIdentity identity;
MSG message;

// The recording hooks and what they read the tick count through, for the recorded kind.
GameHooks recording;
HostServices recordingServices;
long recordedFrames;  // frames whose update was recorded

// One pass of the frame loop without the wait for a minimised window.
void framePass(const Kind& kind, DWORD& lastTick)
{
    if (PeekMessageA(&message, window.windowHandle, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) DispatchMessageA(&message);
    }
    if (kind.length < 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        DWORD now = GetTickCount();
        if (kind.recorded) {
            recording.updateFrame(now - lastTick);
            ++recordedFrames;
        } else {
            updateFrame(now - lastTick);
        }
        lastTick = now;
        drawFrame();
    }
    SwapBuffers(window.deviceContext);
}

// Process CPU time (all threads) in seconds.
double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the X server in seconds (user and system, from /proc).
double serverSeconds()
{
    if (serverPid <= 0) return 0.0;
    double cpu = processorSeconds(serverPid);
    return cpu < 0 ? 0.0 : cpu;
}

// Frames per second of one kind over about `sampleMs` milliseconds; the CPU time per frame of
// this process and of the X server go to the kind's lists when `keep` is set.
double sample(Kind& kind, int sampleMs, bool keep)
{
    if (kind.length >= 0) layOutSnakeOnSerpentine(0, kind.length);
    cullSnakeBackFaces = kind.culled;
    hostServices = kind.recorded ? recordingServices : HostServices();
    DWORD lastTick = GetTickCount();
    // Three passes before the clock starts: the kinds' state differs in the first frame.
    for (int i = 0; i < 3; ++i) framePass(kind, lastTick);
    glFinish();
    const double start = seconds();
    const double cpuStart = cpuSeconds();
    const double serverStart = serverSeconds();
    const double end = start + sampleMs * 0.001;
    int frames = 0;
    double now = start;
    while (now < end) {
        framePass(kind, lastTick);
        ++frames;
        if (frames % 4 == 0) now = seconds();
    }
    glFinish();
    const double fps = frames / (seconds() - start);
    if (keep) {
        kind.fps.push_back(fps);
        kind.cpuMs.push_back((cpuSeconds() - cpuStart) * 1000.0 / frames);
        kind.serverMs.push_back((serverSeconds() - serverStart) * 1000.0 / frames);
    }
    return fps;
}

// Where a full frame's time goes: drawFrame's own steps run one by one, each followed by
// glFinish so that Mesa's deferred rasterisation is charged to it, then the swap. The lines for
// tools/bench.sh are "part_N", or "part_unculled_N" without culling.
void breakdown(int length, int frames, bool culled)
{
    layOutSnakeOnSerpentine(0, length);
    cullSnakeBackFaces = culled;
    const int parts = FRAME_STEP_COUNT + 1;
    std::vector<const char*> names(frameStepNames, frameStepNames + FRAME_STEP_COUNT);
    names.push_back("swap");
    std::vector<double> wall[parts], cpu[parts];
    for (int f = 0; f < frames; ++f) {
        double w0 = seconds(), c0 = cpuSeconds();
        auto mark = [&](int part) {
            glFinish();
            double w = seconds(), c = cpuSeconds();
            wall[part].push_back((w - w0) * 1000.0);
            cpu[part].push_back((c - c0) * 1000.0);
            w0 = w;
            c0 = c;
        };
        for (int step = 0; step < FRAME_STEP_COUNT; ++step) {
            drawFrameStep(step);
            mark(step);
        }
        SwapBuffers(window.deviceContext);
        mark(FRAME_STEP_COUNT);
    }
    std::printf(
        "\nwhere a frame at length %d goes, %s (median ms of %d frames, glFinish after each "
        "step)\n",
        length, culled ? "culled" : "unculled", frames);
    std::printf("%-14s %8s %8s\n", "step", "wall", "cpu");
    for (int p = 0; p < parts; ++p) {
        std::printf("%-14s %8.3f %8.3f\n", names[p], median(wall[p]), median(cpu[p]));
        std::printf("#result part_%s%d %s|%.3f|%.3f\n", culled ? "" : "unculled_", p, names[p],
                    median(wall[p]), median(cpu[p]));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 7;
    int sampleMs = 400;
    bool tuning = true;
    bool parts = false;
    bool startup = false;
    bool unculled = false;
    bool recorded = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--sample-ms") && i + 1 < argc)
            sampleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-tuning"))
            tuning = false;
        else if (!std::strcmp(argv[i], "--breakdown"))
            parts = true;
        else if (!std::strcmp(argv[i], "--startup"))
            startup = true;
        else if (!std::strcmp(argv[i], "--unculled"))
            unculled = true;
        else if (!std::strcmp(argv[i], "--recorded"))
            recorded = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--sample-ms MS] [--no-tuning] [--unculled] "
                         "[--recorded] [--breakdown] [--startup]\n",
                         argv[0]);
            return 2;
        }
    }
    if (tuning) standinTuneProcess();

    XServer xvfb;
    if (!xvfb.startXvfb(1024, 768, 24)) {
        std::fprintf(stderr, "frame_bench: %s\n", xvfb.error().c_str());
        return 1;
    }
    serverPid = xvfb.pid();

    identity.instance = nullptr;
    identity.className = gameClassName;
    std::memset(keys, 0, sizeof keys);
    prepareGameWindow(window, keys, &identity);
    window.fullScreen = 0;
    // The start-up's steps after the question, timed in this fresh process.
    const double t0 = seconds();
    if (!registerGameWindowClass(identity) || !openGameWindow(window)) {
        std::fprintf(stderr, "frame_bench: the game window could not be opened\n");
        return 1;
    }
    const double t1 = seconds();
    // With --recorded the start-up runs through the recording hooks, so that the journal holds
    // its start-up record; the recorded kind's updates follow it.
    const std::string journal =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/frame_bench_" +
        std::to_string(getpid()) + ".sj";
    std::string message;
    if (recorded && !startRecording(journal.c_str(), &message)) {
        std::fprintf(stderr, "frame_bench: %s\n", message.c_str());
        return 1;
    }
    const GameHooks game = {initGame, updateFrame, drawFrame, shutdownGame};
    recording = recordingHooks(game);
    if (!(recorded ? recording.initGame : initGame)(&window, keys)) {
        std::fprintf(stderr, "frame_bench: initGame failed\n");
        return 1;
    }
    const double t2 = seconds();
    if (startup) {
        Kind first = {"first", 3, true, false, {}, {}, {}};
        DWORD lastTick = window.lastTick;
        framePass(first, lastTick);
        glFinish();
        const double t3 = seconds();
        framePass(first, lastTick);
        glFinish();
        const double t4 = seconds();
        std::printf(
            "start-up in this process: window, pixel format and context %.1f ms; initGame "
            "%.1f ms; first frame %.1f ms; second frame %.1f ms\n",
            (t1 - t0) * 1000, (t2 - t1) * 1000, (t3 - t2) * 1000, (t4 - t3) * 1000);
        std::printf("#result startup_parts %.1f %.1f %.1f %.1f\n", (t1 - t0) * 1000,
                    (t2 - t1) * 1000, (t3 - t2) * 1000, (t4 - t3) * 1000);
        return 0;
    }
    // Both apples show, on cells away from the snake's rows.
    gameState.appleX = 3.0f;
    gameState.appleY = 3.0f;
    gameState.bonusX = -5.0f;
    gameState.bonusY = 4.0f;
    gameState.bonusVisible = true;

    recordingServices = hostServices;
    std::vector<Kind> kinds = {{"empty", -1, true, false, {}, {}, {}},
                               {"length 3", 3, true, false, {}, {}, {}},
                               {"length 50", 50, true, false, {}, {}, {}},
                               {"length 100", 100, true, false, {}, {}, {}}};
    if (unculled) {
        kinds.push_back({"3 unculled", 3, false, false, {}, {}, {}});
        kinds.push_back({"50 unculled", 50, false, false, {}, {}, {}});
        kinds.push_back({"100 unculled", 100, false, false, {}, {}, {}});
    }
    if (recorded) kinds.push_back({"100 recorded", 100, true, true, {}, {}, {}});

    for (int round = 0; round <= rounds; ++round) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            Kind& kind = kinds[(k + round) % kinds.size()];
            sample(kind, sampleMs, round > 0);  // round 0 warms up
        }
    }

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const int interval = SDL_GL_GetSwapInterval();
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("GL renderer: %s\n", renderer ? renderer : "?");
    std::printf("swap interval: %d (under Xvfb no vertical blank throttles the swap)\n", interval);
    std::printf("process tuning: %s; LP_NUM_THREADS=%s\n", tuning ? "on" : "off",
                threads ? threads : "(unset)");
    std::printf("%d rounds of %d ms per kind, interleaved\n\n", rounds, sampleMs);
    std::printf("%-12s %10s %10s %10s %9s %12s %12s\n", "frame", "median fps", "min fps", "max fps",
                "ratio", "cpu ms/frame", "X ms/frame");
    const double emptyMedian = median(kinds[0].fps);
    for (const Kind& kind : kinds) {
        double m = median(kind.fps);
        double lo = *std::min_element(kind.fps.begin(), kind.fps.end());
        double hi = *std::max_element(kind.fps.begin(), kind.fps.end());
        std::printf("%-12s %10.1f %10.1f %10.1f %9.3f %12.2f %12.2f\n", kind.name, m, lo, hi,
                    emptyMedian > 0 ? m / emptyMedian : 0.0, median(kind.cpuMs),
                    median(kind.serverMs));
    }
    // Lines for tools/bench.sh.
    std::printf("\n#result renderer %s\n", renderer ? renderer : "?");
    std::printf("#result swap_interval %d\n", interval);
    std::printf("#result tuning %s\n", tuning ? "on" : "off");
    for (const Kind& kind : kinds) {
        std::string key = kind.length < 0 ? "empty" : "len" + std::to_string(kind.length);
        if (!kind.culled) key += "_unculled";
        if (kind.recorded) key += "_recorded";
        std::printf("#result fps_%s %.1f %.1f %.1f %.2f %.2f\n", key.c_str(), median(kind.fps),
                    *std::min_element(kind.fps.begin(), kind.fps.end()),
                    *std::max_element(kind.fps.begin(), kind.fps.end()), median(kind.cpuMs),
                    median(kind.serverMs));
    }

    if (recorded) {
        // Recorded against unrecorded round by round: the two ran within the same round, so the
        // machine's drifts hit both alike. Frame rate and the game's CPU time per frame.
        const Kind* plain = nullptr;
        const Kind* withJournal = nullptr;
        for (const Kind& kind : kinds) {
            if (kind.length == 100 && kind.culled && !kind.recorded) plain = &kind;
            if (kind.recorded) withJournal = &kind;
        }
        std::vector<double> fpsRatio, cpuRatio;
        for (size_t r = 0; r < plain->fps.size() && r < withJournal->fps.size(); ++r) {
            fpsRatio.push_back(withJournal->fps[r] / plain->fps[r]);
            cpuRatio.push_back(withJournal->cpuMs[r] / plain->cpuMs[r]);
        }
        std::printf("#result recorded_ratio %.3f %.3f %.3f %.3f %.3f %.3f\n", median(fpsRatio),
                    *std::min_element(fpsRatio.begin(), fpsRatio.end()),
                    *std::max_element(fpsRatio.begin(), fpsRatio.end()), median(cpuRatio),
                    *std::min_element(cpuRatio.begin(), cpuRatio.end()),
                    *std::max_element(cpuRatio.begin(), cpuRatio.end()));
        // The journal's bytes per recorded frame.
        finishRecording();
        std::FILE* file = std::fopen(journal.c_str(), "rb");
        long bytes = 0;
        if (file != nullptr) {
            std::fseek(file, 0, SEEK_END);
            bytes = std::ftell(file);
            std::fclose(file);
        }
        std::remove(journal.c_str());
        std::printf("#result journal_bytes_per_frame %.2f %ld %ld\n",
                    recordedFrames > 0 ? static_cast<double>(bytes) / recordedFrames : 0.0, bytes,
                    recordedFrames);
        hostServices = HostServices();
    }

    if (parts) {
        breakdown(100, 60, true);
        if (unculled) breakdown(100, 60, false);
    }
    cullSnakeBackFaces = true;

    shutdownGame();
    closeGameWindow(window);
    UnregisterClassA(identity.className, identity.instance);
    SDL_Quit();
    return 0;
}
