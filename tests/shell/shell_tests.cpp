// SPDX-License-Identifier: MIT
// shell_tests.cpp: the shell's run, window, loop and window procedure against the fake platform.
#include "shell/command_line.h"
#include "shell/fake/fake_winapi.h"
#include "shell/game_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the game hooks, scripted

namespace {

// Records every call the shell makes into the game and scripts what the game does in return; the
// single instance is reset before each test.
struct Hooks {
    // What initGame returns; zero makes the shell treat the start-up as failed.
    int initResult = 1;
    int inits = 0;
    // The record and key table from the latest initGame. The Seen vectors keep one entry per
    // initGame, so a test can compare them across a reopened window.
    GameWindow* window = nullptr;
    int* keys = nullptr;
    std::vector<GameWindow*> windowsSeen;
    std::vector<int*> keysSeen;
    // The elapsed time passed to each updateFrame, in call order.
    std::vector<DWORD> elapsed;
    int frame = 0;  // frame index on the current window
    // Runs inside updateFrame. By default the first frame of each window closes it.
    std::function<void(int frame)> onUpdate;
    std::function<void()> onInit;
};

// Global because the hooks are plain functions that the shell calls with no link to the test.
Hooks hooks;

// Posts to the fake's current window; the log shows these as PostMessageA(window|…).
void postToWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    PostMessageA(fake.window, message, wParam, lParam);
}

int initGame(GameWindow* window, int* keyTable)
{
    fake.log("initGame()");
    ++hooks.inits;
    hooks.window = window;
    hooks.keys = keyTable;
    hooks.windowsSeen.push_back(window);
    hooks.keysSeen.push_back(keyTable);
    // Frame counting restarts with each window, so onUpdate's frame 0 is the first frame after
    // every initGame.
    hooks.frame = 0;
    // onInit runs before the result is returned, so a test can spend fake time inside the
    // start-up.
    if (hooks.onInit) hooks.onInit();
    return hooks.initResult;
}

void updateFrame(DWORD elapsedMs)
{
    fake.log("updateFrame(" + std::to_string(elapsedMs) + ")");
    hooks.elapsed.push_back(elapsedMs);
    // Without a script, frame 0 posts WM_CLOSE, so each run ends after one frame of each window.
    if (hooks.onUpdate)
        hooks.onUpdate(hooks.frame);
    else if (hooks.frame == 0)
        postToWindow(WM_CLOSE);
    ++hooks.frame;
}

void drawFrame()
{
    fake.log("drawFrame()");
}
void shutdownGame()
{
    fake.log("shutdownGame()");
}

// The four hooks in the order GameHooks takes them: start-up, update, draw, shutdown.
const GameHooks scriptedHooks = {initGame, updateFrame, drawFrame, shutdownGame};

const HINSTANCE instance = (HINSTANCE)(uintptr_t)0x400000;

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // appRunning and fullScreenWanted are globals that runGame and the window procedure
        // change. They are cleared along with the fake and the hooks so that no test sees
        // another's state.
        fake.reset();
        hooks = Hooks();
        appRunning = 0;
        fullScreenWanted = 0;
    }

    int run() { return runGame(instance, scriptedHooks); }

    // Checks that the log holds these lines in this order (other lines may come between).
    void expectInOrder(const std::vector<std::string>& prefixes)
    {
        // Each search starts one past the last match, so a log line can satisfy only one prefix
        // and the prefixes must appear in the given order.
        int at = 0;
        for (const std::string& prefix : prefixes) {
            int found = fake.indexOf(prefix, at);
            // An ASSERT here returns only from this helper; the calling test goes on after the
            // failure is recorded.
            ASSERT_GE(found, 0) << "missing, or out of order: " << prefix << "\n" << dump();
            at = found + 1;
        }
    }

    std::string dump() const
    {
        std::string all;
        for (const std::string& line : fake.calls) all += "  " + line + "\n";
        return all;
    }
};

// The log lines the fake writes for the three message boxes the shell may show, each naming its
// owner, text, caption and flags.
const char* const question =
    "MessageBoxA(none|Would You Like To Run In Fullscreen Mode?|Start FullScreen?|0x24)";
const char* const modeSwitchFailed =
    "MessageBoxA(none|Mode Switch Failed.\nRunning In Windowed Mode.|Error|0x30)";
const char* const creationFailed = "MessageBoxA(none|Error Creating OpenGL Window|Error|0x30)";

// ---------------------------------------------------------------- start-up and class

TEST_F(Shell, RegistersTheClassWithCursorThenIconAndAsksTheQuestionFirst)
{
    // IDNO opens the window in windowed mode. Only one answer is scripted, and the count below
    // checks that the question is asked just once.
    fake.messageBoxAnswers = {IDNO};
    EXPECT_EQ(run(), 0);
    std::string registration =
        "RegisterClassExA(OpenGL|size=" + std::to_string(sizeof(WNDCLASSEXA)) +
        "|style=0x23|icon=yes|cursor=yes|brush=12)";
    // The question comes before the cursor and icon are loaded and the class is registered.
    // Teardown runs the game's shutdown, then destroys the window, then unregisters the class.
    expectInOrder({question, "LoadCursorA(32512)", "LoadImageA(101|type=1|0x0|0x40)", registration,
                   "CreateWindowExA", "initGame()", "updateFrame", "shutdownGame()",
                   "DestroyWindow()", "UnregisterClassA(OpenGL)"});
    EXPECT_EQ(fake.count("MessageBoxA"), 1);
}

struct ModeCase {
    const char* name;
    // The scripted answer and display-change result, then the expected CreateWindowExA line,
    // whether a switch to 800x600x32 is tried, and whether the display is restored at the end.
    int answer;
    LONG switchResult;
    const char* createCall;
    bool switchTried;
    bool displayGivenBack;
};

class StartMode : public Shell, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StartMode, OpensTheWindowInTheAnsweredMode)
{
    const ModeCase& c = GetParam();
    fake.messageBoxAnswers = {c.answer};
    fake.displayChangeResult = c.switchResult;
    EXPECT_EQ(run(), 0);

    EXPECT_EQ(fake.count(c.createCall), 1) << dump();
    // The switch is tried only after a yes answer, whatever its result.
    EXPECT_EQ(fake.called("ChangeDisplaySettingsA(800x600x32|fields=0x1c0000|size=ok|0x4)"),
              c.switchTried);
    // Only a no answer has its window rectangle adjusted. After a failed switch the window takes
    // the windowed style but stays 800x600, as the third row shows, while a no answer gives
    // 816x639.
    EXPECT_EQ(fake.called("AdjustWindowRectEx"), c.answer == IDNO);
    EXPECT_EQ(fake.called(modeSwitchFailed), c.switchTried && c.switchResult != 0);
    // The cursor is hidden exactly while the display is switched.
    EXPECT_EQ(fake.count("ShowCursor(0)"), c.displayGivenBack ? 1 : 0);
    EXPECT_EQ(fake.count("ShowCursor(1)"), c.displayGivenBack ? 1 : 0);
    EXPECT_EQ(fake.count("ChangeDisplaySettingsA(default|0x0)"), c.displayGivenBack ? 1 : 0);
    // The display is restored only after the window is destroyed, and the cursor is shown after
    // that.
    if (c.displayGivenBack)
        expectInOrder({"DestroyWindow()", "ChangeDisplaySettingsA(default", "ShowCursor(1)"});
    // Hides and shows balance out, so the cursor count ends at zero.
    EXPECT_EQ(fake.cursorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StartMode,
    ::testing::Values(
        ModeCase{"No", IDNO, DISP_CHANGE_SUCCESSFUL,
                 "CreateWindowExA(OpenGL|Sphere Snake|style=0xcf0000|ex=0x40000|at=0,0|816x639|"
                 "parent=no|menu=no)",
                 false, false},
        ModeCase{"YesSwitched", IDYES, DISP_CHANGE_SUCCESSFUL,
                 "CreateWindowExA(OpenGL|Sphere Snake|style=0x80000000|ex=0x40008|at=0,0|800x600|",
                 true, true},
        ModeCase{"YesSwitchFailed", IDYES, DISP_CHANGE_BADMODE,
                 "CreateWindowExA(OpenGL|Sphere Snake|style=0xcf0000|ex=0x40000|at=0,0|800x600|",
                 true, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(Shell, FailedClassRegistrationShowsTwoBoxesAndExitsWithMinusOne)
{
    fake.messageBoxAnswers = {IDNO};
    // The failed registration adds two error boxes after the question. No window is made, the
    // class is not unregistered, and the game is never started.
    fake.registerClassFails = true;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(
        fake.only({"MessageBoxA"}),
        (std::vector<std::string>{question, "MessageBoxA(none|RegisterClassEx Failed!|Error|0x30)",
                                  "MessageBoxA(none|Error Registering Window Class!|Error|0x30)"}));
    EXPECT_FALSE(fake.called("CreateWindowExA"));
    EXPECT_FALSE(fake.called("UnregisterClassA"));
    EXPECT_EQ(hooks.inits, 0);
}

// ---------------------------------------------------------------- opening and closing

// Registers the class on the fake and fills a window record as runGame does.
void prepareWindow(GameWindow& window, int* keys, const AppIdentity* identity, int fullScreen)
{
    // Zeroes the class and fills in only the procedure and the name, enough for the fake to
    // register a class named OpenGL with gameWindowProc as its procedure.
    WNDCLASSEXA c;
    std::memset(&c, 0, sizeof c);
    c.lpfnWndProc = gameWindowProc;
    c.lpszClassName = "OpenGL";
    RegisterClassExA(&c);
    prepareGameWindow(window, keys, identity);
    window.fullScreen = fullScreen;
}

struct OpenFailure {
    const char* name;
    // Points to the fake's flag that makes one platform call fail; it is set through fake.*fails.
    bool FakePlatform::*fails;
    // The log prefix of the failing call; undone lists the calls that follow it.
    const char* failingCall;
    std::vector<std::string> undone;  // the calls after the failing one, in order
};

class OpenFails : public Shell, public ::testing::WithParamInterface<OpenFailure> {
protected:
    // Fixture members, so the key table, identity and window stay alive as long as the window
    // record refers to them.
    KeyTable keys;
    AppIdentity identity{instance, "OpenGL"};
    GameWindow window;

    void prepare(int fullScreen)
    {
        prepareWindow(window, keys, &identity, fullScreen);
        fake.*(GetParam().fails) = true;
    }

    std::vector<std::string> callsAfterFailure()
    {
        // If the call never appears, indexOf gives -1 and the whole log is returned, so the
        // comparison that follows also fails and shows the log.
        int failing = fake.indexOf(GetParam().failingCall);
        EXPECT_GE(failing, 0) << dump();
        return std::vector<std::string>(fake.calls.begin() + failing + 1, fake.calls.end());
    }
};

TEST_P(OpenFails, UndoesNewestFirstAndLeavesTheHandlesNull)
{
    prepare(0);
    // Windowed, so only what the open itself acquired is undone, newest first, and no window is
    // ever shown.
    EXPECT_EQ(openGameWindow(window), 0);
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_EQ(window.deviceContext, nullptr);
    EXPECT_EQ(window.renderContext, nullptr);
    EXPECT_EQ(callsAfterFailure(), GetParam().undone);
    EXPECT_FALSE(fake.called("ShowWindow"));
}

TEST_P(OpenFails, GivesTheSwitchedDisplayAndTheCursorBack)
{
    // Full screen: once the handles are undone, the display is restored and the cursor shown
    // again, as the last two calls of the log.
    prepare(1);
    EXPECT_EQ(openGameWindow(window), 0);
    std::vector<std::string> expected = GetParam().undone;
    expected.push_back("ChangeDisplaySettingsA(default|0x0)");
    expected.push_back("ShowCursor(1)");
    EXPECT_EQ(callsAfterFailure(), expected);
    EXPECT_EQ(fake.cursorCount, 0);
}

TEST_P(OpenFails, ReportsTheFailureAndEndsWithoutRunningTheGame)
{
    fake.messageBoxAnswers = {IDNO};
    // Through runGame, the failure brings up the creation error box and the class is still
    // unregistered. initGame and shutdownGame are never called.
    fake.*(GetParam().fails) = true;
    EXPECT_EQ(run(), 0);
    expectInOrder({GetParam().failingCall, creationFailed, "UnregisterClassA(OpenGL)"});
    EXPECT_EQ(hooks.inits, 0);
    EXPECT_FALSE(fake.called("shutdownGame()"));
    EXPECT_FALSE(fake.called("wglMakeCurrent(none)"));
    EXPECT_EQ(appRunning, 0);
}

// Each row fails one step further on. The rendering context is deleted only when it was created,
// the device context is released once it was obtained, and the window is destroyed once it exists.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFails,
    ::testing::Values(
        OpenFailure{"CreateWindow", &FakePlatform::createWindowFails, "CreateWindowExA", {}},
        OpenFailure{"GetDC", &FakePlatform::getDCFails, "GetDC()", {"DestroyWindow()"}},
        OpenFailure{"ChoosePixelFormat",
                    &FakePlatform::choosePixelFormatFails,
                    "ChoosePixelFormat",
                    {"ReleaseDC()", "DestroyWindow()"}},
        OpenFailure{"SetPixelFormat",
                    &FakePlatform::setPixelFormatFails,
                    "SetPixelFormat(7)",
                    {"ReleaseDC()", "DestroyWindow()"}},
        OpenFailure{"CreateContext",
                    &FakePlatform::createContextFails,
                    "wglCreateContext()",
                    {"ReleaseDC()", "DestroyWindow()"}},
        OpenFailure{"MakeCurrent",
                    &FakePlatform::makeCurrentFails,
                    "wglMakeCurrent(context)",
                    {"wglDeleteContext()", "ReleaseDC()", "DestroyWindow()"}}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

TEST_F(Shell, ASuccessfulOpenClearsTheKeysAndStartsTheClock)
{
    KeyTable keys;
    // Every key starts held so the check below can show that a successful open clears the table.
    for (int& key : keys) key = 1;
    AppIdentity identity{instance, "OpenGL"};
    GameWindow window;
    prepareWindow(window, keys, &identity, 0);
    // A fixed tick count, which the open stores as lastTick, the base from which the first frame's
    // elapsed time is measured.
    fake.tickCount = [] { return (DWORD)123456; };

    ASSERT_EQ(openGameWindow(window), 1);
    EXPECT_NE(window.windowHandle, nullptr);
    EXPECT_EQ(window.deviceContext, fakeDeviceContext);
    EXPECT_EQ(window.renderContext, fakeRenderContext);
    EXPECT_EQ(window.visible, 1);
    EXPECT_EQ(window.lastTick, 123456u);
    for (int key : keys) ASSERT_EQ(key, 0);
    // WM_CREATE stored the record before CreateWindowExA returned.
    EXPECT_EQ(GetWindowLongPtrA(window.windowHandle, GWLP_USERDATA), (LONG_PTR)&window);
    std::string format =
        "ChoosePixelFormat(size=ok|flags=0x25|type=0|colour=32|depth=16|stencil=1)";
    // The pixel format is chosen and set after the device context is obtained, then a context is
    // created and made current, and only then is the window shown.
    expectInOrder({"CreateWindowExA", "SetWindowLongPtrA(-21)", "GetDC()", format,
                   "SetPixelFormat(7)", "wglCreateContext()", "wglMakeCurrent(context)",
                   "ShowWindow(1)"});

    // Windowed, so closing releases the context from current use, deletes it, releases the device
    // context and destroys the window, with no display change.
    EXPECT_EQ(closeGameWindow(window), 1);
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_EQ(window.deviceContext, nullptr);
    EXPECT_EQ(window.renderContext, nullptr);
    expectInOrder({"wglMakeCurrent(none)", "wglDeleteContext()", "ReleaseDC()", "DestroyWindow()"});
    EXPECT_FALSE(fake.called("ChangeDisplaySettingsA(default"));
}

TEST_F(Shell, ClosingWithoutAWindowStillGivesTheDisplayBack)
{
    GameWindow window;
    // A zeroed record has no handles to release. With fullScreen set, closing still restores the
    // display and shows the cursor, and calls nothing else.
    std::memset(&window, 0, sizeof window);
    window.fullScreen = 1;
    EXPECT_EQ(closeGameWindow(window), 1);
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"ChangeDisplaySettingsA(default|0x0)", "ShowCursor(1)"}));
}

// ---------------------------------------------------------------- the window cycle

TEST_F(Shell, AFailedStartUpRunsNoFrameAndClosesTheWindow)
{
    fake.messageBoxAnswers = {IDNO};
    // initGame fails, so the shell posts the quit message at once and runs no frame. It still
    // calls shutdownGame and closes the window, each just once.
    hooks.initResult = 0;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(hooks.elapsed.empty());
    expectInOrder({"initGame()", "PostMessageA(window|0x12)", "shutdownGame()",
                   "wglMakeCurrent(none)", "wglDeleteContext()", "ReleaseDC()", "DestroyWindow()",
                   "UnregisterClassA(OpenGL)"});
    EXPECT_EQ(fake.count("shutdownGame()"), 1);
    EXPECT_EQ(fake.count("DestroyWindow()"), 1);
}

TEST_F(Shell, TheSwitchMessageRecreatesTheWindowInTheOtherModeWithTheSamePointers)
{
    fake.messageBoxAnswers = {IDNO};
    // On the first window, frame 0 posts the switch message; on the second, it posts WM_CLOSE, so
    // the run has exactly two windows.
    hooks.onUpdate = [](int frame) {
        if (frame != 0) return;
        postToWindow(hooks.inits == 1 ? MSG_SWITCH_SCREEN_MODE : WM_CLOSE);
    };
    EXPECT_EQ(run(), 0);

    // Both initGame calls get the same record and the same key table, so the game sees the same
    // objects after the switch.
    ASSERT_EQ(hooks.inits, 2);
    EXPECT_EQ(hooks.windowsSeen[0], hooks.windowsSeen[1]);
    EXPECT_EQ(hooks.keysSeen[0], hooks.keysSeen[1]);
    std::vector<std::string> creations = fake.only({"CreateWindowExA"});
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_NE(creations[0].find("style=0xcf0000"), std::string::npos);
    EXPECT_NE(creations[1].find("style=0x80000000"), std::string::npos);
    // The switch message also goes through DefWindowProcA. The game is shut down and the window
    // destroyed before the display switches and the new window and game start, and at the end the
    // switched display is given back.
    expectInOrder({"DispatchMessageA(0x401)", "DefWindowProcA(0x401", "shutdownGame()",
                   "DestroyWindow()", "ChangeDisplaySettingsA(800x600x32", "CreateWindowExA",
                   "initGame()", "DispatchMessageA(0x10)", "shutdownGame()", "DestroyWindow()",
                   "ChangeDisplaySettingsA(default", "ShowCursor(1)", "UnregisterClassA"});
    // The switch flipped the wish from windowed to full screen, and nothing cleared it afterwards.
    EXPECT_EQ(fullScreenWanted, 1);
}

TEST_F(Shell, AfterAFailedSwitchTheFirstSwitchMessageStaysWindowed)
{
    // The answer is yes but the switch fails, so the first window is windowed while the wish stays
    // at full screen. The switch message flips the wish to windowed, so the second window tries no
    // switch and is the only one with an adjusted rectangle.
    fake.messageBoxAnswers = {IDYES};
    fake.displayChangeResult = DISP_CHANGE_BADMODE;
    hooks.onUpdate = [](int frame) {
        if (frame == 0) postToWindow(hooks.inits == 1 ? MSG_SWITCH_SCREEN_MODE : WM_CLOSE);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(hooks.inits, 2);
    // The second window was asked for windowed: no second switch, an adjusted rectangle.
    EXPECT_EQ(fake.count("ChangeDisplaySettingsA(800x600x32"), 1);
    EXPECT_EQ(fake.count("AdjustWindowRectEx"), 1);
    EXPECT_EQ(fullScreenWanted, 0);
}

// ---------------------------------------------------------------- the message and frame loop

TEST_F(Shell, EachPassHandlesOneMessageOrOneFrameAndNeverFetchesThreadMessages)
{
    fake.messageBoxAnswers = {IDNO};
    int spaceSeenInFrame1 = -1;
    hooks.onUpdate = [&](int frame) {
        if (frame == 0) {
            // Frame 0 posts a key press, a thread message with no window, and the key release.
            postToWindow(WM_KEYDOWN, VK_SPACE);
            PostMessageA(NULL, WM_USER + 5, 0, 0);
            postToWindow(WM_KEYUP, VK_SPACE);
        } else if (frame == 1) {
            spaceSeenInFrame1 = hooks.keys[VK_SPACE];
            postToWindow(WM_CLOSE);
        }
    };
    EXPECT_EQ(run(), 0);

    // The nine log lines after the first update: the three posts, frame 0 drawn and presented,
    // each key message dispatched in a pass of its own, and only then frame 1, with elapsed 0
    // here.
    int first = fake.indexOf("updateFrame");
    EXPECT_EQ(
        std::vector<std::string>(fake.calls.begin() + first + 1, fake.calls.begin() + first + 10),
        (std::vector<std::string>{"PostMessageA(window|0x100)", "PostMessageA(thread|0x405)",
                                  "PostMessageA(window|0x101)", "drawFrame()", "SwapBuffers(dc)",
                                  "DispatchMessageA(0x100)", "DispatchMessageA(0x101)",
                                  "updateFrame(0)", "PostMessageA(window|0x10)"}));
    // A key pressed and released between two frames is never seen.
    EXPECT_EQ(spaceSeenInFrame1, 0);
    // The thread message is never fetched, and the quit message ends the loop without being
    // dispatched.
    EXPECT_FALSE(fake.called("DispatchMessageA(0x405)"));
    EXPECT_FALSE(fake.called("DispatchMessageA(0x12)"));
}

TEST_F(Shell, ElapsedTimeIsTheTickDifferenceModulo2To32AndIncludesTheStartUp)
{
    fake.messageBoxAnswers = {IDNO};
    // 256 ms before the wrap. The start-up ends at 0x50 after it, and 0x50 − 0xFFFFFF00 modulo 2³²
    // gives 0x150, the first frame's elapsed time.
    DWORD now = 0xFFFFFF00u;
    fake.tickCount = [&] { return now; };
    hooks.onInit = [&] { now += 0x150; };  // start-up takes 336 ms and crosses the wrap
    hooks.onUpdate = [&](int frame) {
        now += 16;
        if (frame == 1) postToWindow(WM_CLOSE);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(hooks.elapsed, (std::vector<DWORD>{0x150, 16}));
}

TEST_F(Shell, WhileMinimisedTheLoopWaitsAndTheFirstFrameAfterGetsTheWholeTime)
{
    fake.messageBoxAnswers = {IDNO};
    DWORD now = 1000;
    fake.tickCount = [&] { return now; };
    int waits = 0;
    // Each WaitMessage calls this. The third call adds a minute and posts the restore, so the loop
    // keeps waiting while the window is minimised.
    fake.onWaitMessage = [&] {
        if (++waits == 3) {
            now += 60000;
            postToWindow(WM_SIZE, SIZE_RESTORED, (600 << 16) | 800);
        }
    };
    hooks.onUpdate = [&](int frame) {
        now += 10;
        if (frame == 0) postToWindow(WM_SIZE, SIZE_MINIMIZED, 0);
        if (frame == 1) postToWindow(WM_CLOSE);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(waits, 3);
    // Frame 0 reads 1000 and gets 0. Its own 10 ms and the minute pass before frame 1 reads 61010,
    // so frame 1 gets 60010 in one piece.
    EXPECT_EQ(hooks.elapsed, (std::vector<DWORD>{0, 60010}));
    expectInOrder({"updateFrame(0)", "DispatchMessageA(0x5)", "WaitMessage()", "WaitMessage()",
                   "WaitMessage()", "DispatchMessageA(0x5)", "updateFrame(60010)"});
}

TEST_F(Shell, AQuitRequestedInsideTheUpdateStillDrawsAndPresentsThatFrame)
{
    fake.messageBoxAnswers = {IDNO};
    // requestQuit posts the quit message from inside the update. The frame is still drawn and
    // presented before the loop sees the message and shuts down.
    hooks.onUpdate = [](int) { requestQuit(*hooks.window); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(hooks.elapsed.size(), 1u);
    expectInOrder({"updateFrame", "PostMessageA(window|0x12)", "drawFrame()", "SwapBuffers(dc)",
                   "shutdownGame()", "DestroyWindow()", "UnregisterClassA"});
    EXPECT_EQ(appRunning, 0);
}

// ---------------------------------------------------------------- the window procedure

struct ProcCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Whether DefWindowProcA is expected to be called.
    bool defaultProcessing;
    int key65;    // the 'A' entry afterwards (starts 0)
    int visible;  // visible afterwards (starts 1)
    // Whether the quit message is expected to be posted.
    bool postsQuit;
};

class WindowProc : public Shell, public ::testing::WithParamInterface<ProcCase> {};

TEST_P(WindowProc, AnswersEachMessageAsTheTableSays)
{
    const ProcCase& c = GetParam();
    // All keys start released, and the record goes into the fake's user-data slot, where the
    // window procedure finds it.
    KeyTable keys = {};
    GameWindow window;
    std::memset(&window, 0, sizeof window);
    window.keyTable = keys;
    window.visible = 1;
    HWND hwnd = fakeWindowHandle(1);
    window.windowHandle = hwnd;
    fake.window = hwnd;
    fake.userData = (LONG_PTR)&window;
    // Both flags start at 1 so the checks below can see the switch message clear the mode wish and
    // WM_CLOSE stop the cycle.
    appRunning = 1;
    fullScreenWanted = 1;

    LRESULT result = gameWindowProc(hwnd, c.message, c.wParam, c.lParam);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fake.called("DefWindowProcA"), c.defaultProcessing) << dump();
    EXPECT_EQ(keys[65], c.key65);
    EXPECT_EQ(window.visible, c.visible);
    EXPECT_EQ(fake.called("PostMessageA(window|0x12)"), c.postsQuit);
    // Only the switch message flips the mode; only a close request stops the cycle.
    EXPECT_EQ(fullScreenWanted, c.message == MSG_SWITCH_SCREEN_MODE ? 0 : 1);
    EXPECT_EQ(appRunning, c.message == WM_CLOSE ? 0 : 1);
    // No message may touch any key entry other than 'A'.
    for (int i = 0; i < 256; ++i) {
        if (i != 65) {
            ASSERT_EQ(keys[i], 0) << i;
        }
    }
}

// Key messages store 1 or 0 only for codes up to 255; larger codes and system keys go to the
// default processing. Minimising clears visible, restoring sets it, and other WM_SIZE kinds are
// passed on. The screen saver and monitor power-down are swallowed. The switch message posts the
// quit message and flips the mode but, unlike WM_CLOSE, leaves the cycle running and still calls
// the default processing.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowProc,
    ::testing::Values(
        ProcCase{"KeyDown", WM_KEYDOWN, 0x41, 0, false, 1, 1, false},
        ProcCase{"KeyDownAbove255", WM_KEYDOWN, 0x141, 0, true, 0, 1, false},
        ProcCase{"KeyUp", WM_KEYUP, 0x41, 0, false, 0, 1, false},
        ProcCase{"KeyUpAbove255", WM_KEYUP, 256, 0, true, 0, 1, false},
        ProcCase{"SysKeyDown", WM_SYSKEYDOWN, 0x41, 0, true, 0, 1, false},
        ProcCase{"Minimised", WM_SIZE, SIZE_MINIMIZED, 0, false, 0, 0, false},
        ProcCase{"Restored", WM_SIZE, SIZE_RESTORED, (480 << 16) | 640, false, 0, 1, false},
        ProcCase{"MaxShow", WM_SIZE, SIZE_MAXSHOW, 0, true, 0, 1, false},
        ProcCase{"MaxHide", WM_SIZE, SIZE_MAXHIDE, 0, true, 0, 1, false},
        ProcCase{"ScreenSaver", WM_SYSCOMMAND, SC_SCREENSAVE, 0, false, 0, 1, false},
        ProcCase{"MonitorPower", WM_SYSCOMMAND, SC_MONITORPOWER, 0, false, 0, 1, false},
        ProcCase{"OtherSysCommand", WM_SYSCOMMAND, SC_CLOSE, 0, true, 0, 1, false},
        ProcCase{"Close", WM_CLOSE, 0, 0, false, 0, 1, true},
        ProcCase{"SwitchScreenMode", MSG_SWITCH_SCREEN_MODE, 0, 0, true, 0, 1, true},
        ProcCase{"Other", WM_USER + 7, 0, 0, true, 0, 1, false}),
    [](const ::testing::TestParamInfo<ProcCase>& info) { return std::string(info.param.name); });

TEST_F(Shell, MessagesForAWindowWithoutItsRecordGoToTheDefaultProcessing)
{
    // No record in the slot: before WM_CREATE, or after the window is gone.
    HWND hwnd = fakeWindowHandle(9);
    // wParam is SIZE_MINIMIZED for each message, as the Minimised row uses, yet with no record
    // found all four go to DefWindowProcA.
    for (UINT message : {(UINT)WM_SIZE, (UINT)WM_CLOSE, (UINT)WM_KEYDOWN, (UINT)WM_KEYUP})
        gameWindowProc(hwnd, message, SIZE_MINIMIZED, 0);
    EXPECT_EQ(fake.count("DefWindowProcA"), 4);
}

// ---------------------------------------------------------------- a given start-up answer

// A replay knows the recorded game's answer: the question is not asked, the window opens in
// that mode.
TEST_F(Shell, AGivenAnswerOpensThatModeWithoutTheQuestion)
{
    for (int answer : {START_WINDOWED, START_FULL_SCREEN}) {
        // Two runs happen in one test, so the fake and the hooks are reset by hand each time.
        fake.reset();
        hooks = Hooks();
        // A yes is ready in case the question were asked; the count below shows it is not.
        fake.messageBoxAnswers = {IDYES};
        EXPECT_EQ(runGame(instance, scriptedHooks, answer), 0);
        EXPECT_EQ(fake.count("MessageBoxA"), 0) << dump();
        EXPECT_EQ(fake.called("ChangeDisplaySettingsA(800x600x32"), answer == START_FULL_SCREEN)
            << dump();
        EXPECT_EQ(hooks.inits, 1);
    }
}

// ---------------------------------------------------------------- the command line

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, FollowsTheWindowsRules)
{
    // Windows splitting rules apply. 2n backslashes before a quote give n backslashes and the
    // quote opens or closes quoting; 2n+1 give n and a literal quote. Backslashes not before a
    // quote stay as they are, and an empty pair of quotes gives an empty argument.
    EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().args);
}

// The fifth line reaches the splitter as a, two backslashes, a quote, b c, a quote, then d. The
// two backslashes become one, and the quotes keep the space, giving "a\b c" and "d".
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineSplit,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}},
                                           SplitCase{"--replay game.sj --fast",
                                                     {"--replay", "game.sj", "--fast"}},
                                           SplitCase{"--record \"My Games\\best game.sj\"",
                                                     {"--record", "My Games\\best game.sj"}},
                                           SplitCase{"a\\\\\"b c\" d", {"a\\b c", "d"}},
                                           SplitCase{"\"say \\\"hi\\\"\"", {"say \"hi\""}},
                                           SplitCase{"C:\\games\\ \"\"", {"C:\\games\\", ""}}));

struct OptionsCase {
    std::vector<std::string> args;
    // 1 when the options are taken, 0 when they are refused.
    int accepted;
    const char* says;  // the message's start when refused
};

class CommandLineOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLineOptions, AreTakenOrRefusedWithTheirWord)
{
    ProgramOptions options;
    std::string message;
    EXPECT_EQ(parseProgramOptions(GetParam().args, &options, &message), GetParam().accepted);
    // rfind at position 0 tests for a prefix. An empty says passes whatever the message holds, so
    // accepted rows do not check it.
    EXPECT_EQ(message.rfind(GetParam().says, 0), 0u) << message;
}

// --fast is taken on either side of --replay but not alone. --record and --replay exclude each
// other, --replay may not repeat, and an empty file name counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineOptions,
    ::testing::Values(OptionsCase{{"--record", "a.sj"}, 1, ""},
                      OptionsCase{{"--replay", "a.sj"}, 1, ""},
                      OptionsCase{{"--replay", "a.sj", "--fast"}, 1, ""},
                      OptionsCase{{"--fast", "--replay", "a.sj"}, 1, ""},
                      OptionsCase{{"--help"}, 1, ""}, OptionsCase{{"--version"}, 1, ""},
                      OptionsCase{{"--record"}, 0, "--record needs the journal's file name"},
                      OptionsCase{{"--replay", ""}, 0, "--replay needs the journal's file name"},
                      OptionsCase{{"--fast"}, 0, "--fast goes with --replay FILE"},
                      OptionsCase{
                          {"--record", "a", "--replay", "b"}, 0, "--record and --replay cannot go"},
                      OptionsCase{{"--replay", "a", "--replay", "b"}, 0, "--replay is given twice"},
                      OptionsCase{{"--fullscreen"}, 0, "unknown option \"--fullscreen\""}));

}  // namespace
