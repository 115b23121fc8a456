// Character tasks and commands run by compiled scripts on the real handlers: start, stop and
// restart in place, a task that stops itself in the middle of a frame, the task-list
// compaction, the limits on numbers and tasks, and the attribute commands' rules.
#include "chars_fixture.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_load.h"
#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/blocks.h"
#include "script/call_stack.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kIdle;

class Tasks : public charsfx::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_TRUE(SYSinitEnvironment(dir_.path().string()));
        gPlatform.engineRunning = 1;
        gScript.vars.fill(0);
        gScript.locals.fill(0);
        SCRresetHandlers();
        // The script room's commands beside the graphics room's.
        SCRbindBlockAndRegisterCommands();
        DXGLbindCommands();
        SCRvmInit();
        loaded_ = false;
    }
    void TearDown() override {
        SCRvmExit();
        SCRresetHandlers();
        gPlatform.engineRunning = 0;
        Graphics::TearDown();
    }
    void source(const std::string& name, const std::string& text) { testkit::writeFile(dir_ / name, text); }
    // Runs n logic frames; false when the game ended.
    bool frames(int n) {
        if (!loaded_) {
            loaded_ = true;
            if (!SCRloadMainScript("_system.gks")) return false;
        }
        for (int i = 0; i < n; ++i)
            if (SCRrunTasks()) return false;
        return true;
    }
    static int32_t var(int32_t i) { return SCRgetVar(i); }
    static std::vector<int32_t> tasks() {
        return {gScript.taskList.begin(), gScript.taskList.begin() + gScript.taskCount};
    }
    bool loaded_ = false;
};

TEST_F(Tasks, StartStopAndRestartInPlace) {
    source("_system.gks",
           std::string(":start\nCMake 1\nCMake 2\nCMake 3\nCAnime 1 \"a\"\nCAnime 2 \"b\"\nCAnime 3 \"c\"\n"
                       "Wait 2\nCAnime 2 \"b2\"\nWait 1\nCAStop 1\nWait 1\nCAChk 40 2\nCAChk 41 1\nCChk 42, -1\n"
                       "CChk 43 9\nCChk 44 2\n") +
               kIdle + ":a\n@10 = @10 + 1\nWait 1\nJump \"a\"\n" +
               ":b\nCall \"deep\"\n:deep\n@11 = @11 + 1\nWait 1\nJump \"deep\"\n" +
               ":b2\n@12 = @12 + 1\nWait 1\nJump \"b2\"\n" + ":c\n@13 = @13 + 1\nWait 1\nJump \"c\"\n");
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(tasks(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(gScript.callDepth[1], 1);  // b is one call deep
    ASSERT_TRUE(frames(2));
    // Restarted in place: same list position, empty call stack, now at b2.
    EXPECT_EQ(tasks(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(gScript.callDepth[1], 0);
    EXPECT_GE(var(12), 1);
    const int32_t deep = var(11);
    while (gScript.taskCount == 3) ASSERT_TRUE(frames(1));
    EXPECT_EQ(var(11), deep);  // the old animation never ran again
    // Stopping 1 moves 2 and 3 down with their call stacks.
    EXPECT_EQ(tasks(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(gScript.charTable[1]->pc, 0);
    EXPECT_EQ(gScript.charTable[1]->moduleName[0], 0);
    ASSERT_TRUE(frames(4));
    EXPECT_EQ(var(40), 1);
    EXPECT_EQ(var(41), 0);
    EXPECT_EQ(var(42), 1500);
    EXPECT_EQ(var(43), -1);
    EXPECT_EQ(var(44), 2);
}

TEST_F(Tasks, SelfStopInTheMiddleOfAFrameRunsTheNextTask) {
    // Each form of stopping itself ends the task's pass; the task behind it still runs.
    struct Case {
        const char* stop;
        bool erased;
    } cases[] = {{"CAStop 2 1", false}, {"CAStop 2", false}, {"CAStop", false}, {"CErase 2", true},
                 {"CErase", true},      {"CMake 2", false},  {"CInit", true}};
    for (const Case& k : cases) {
        TearDown();
        std::filesystem::remove_all(dir_ / "ScrBin");  // compiled from the previous case
        SetUp();
        source("_system.gks", std::string(":start\nCMake 2\nCMake 3\nCAnime 2 \"quit\"\nCAnime 3 \"next\"\n") + kIdle +
                                  ":quit\n@20 = 1\n" + k.stop + "\n@21 = 1\n:qidle\nWait 1\nJump \"qidle\"\n" +
                                  ":next\n@22 = @22 + 1\nWait 1\nJump \"next\"\n");
        ASSERT_TRUE(frames(1)) << k.stop;
        EXPECT_EQ(var(20), 1) << k.stop;
        EXPECT_EQ(var(21), 0) << k.stop;  // nothing after the stop ran
        const bool all =
            std::string(k.stop) == "CAStop" || std::string(k.stop) == "CErase" || std::string(k.stop) == "CInit";
        EXPECT_EQ(var(22), all ? 0 : 1) << k.stop;  // the next task ran unless it was stopped too
        EXPECT_EQ(gScript.charTable[2] == nullptr, k.erased) << k.stop;
        if (gScript.charTable[2]) {
            EXPECT_EQ(gScript.charTable[2]->pc, 0) << k.stop;
        }
        ASSERT_TRUE(frames(2)) << k.stop;
        EXPECT_EQ(var(21), 0) << k.stop;
        EXPECT_EQ(tasks(), all ? std::vector<int32_t>{} : std::vector<int32_t>{3}) << k.stop;
    }
}

TEST_F(Tasks, TheMainTaskIsNeverFreedAndTheFiftyFirstTaskIsRefused) {
    std::string s = ":start\n";
    for (int n = 0; n < 51; ++n) s += "CMake " + std::to_string(n) + "\nCAnime " + std::to_string(n) + " \"t\"\n";
    s +=
        "CMake 1500\nCMakeZ 1500, 0, 0, 0, 0, 0, 0, 0, 0\nCErase 1500\nCAStop 1500\nCMake 1501\nCErase 2000\n@30 = 7\nCallPush\n";
    source("_system.gks", s + kIdle + ":t\nWait 1\nJump \"t\"\n");
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(var(30), 7);  // the main task went on
    ASSERT_NE(gScript.charTable[1500], nullptr);
    EXPECT_NE(gScript.charTable[1500]->pc, 0);
    EXPECT_EQ(gScript.taskCount, 50);
    EXPECT_EQ(gScript.charTable[50]->pc, 0);  // refused: no task, nothing else disturbed
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
}

TEST_F(Tasks, AttributeCommandsAndTheirChangedRules) {
    source(
        "_system.gks",
        std::string(":start\nCMake 5 1 0 0 10 10 10 20 0 3\nCPos 5\n@1 = 0\nCShow 5 1\n") +
            "CUpdate 5\nCPosM 5 17 5\nCChk 2 5\nCTone 5 300\nCDrawMode 5 0 255\n" +  // x 10 -> 5 -> 10
            "CReduct 5 1 0\nCAlphaM 5 128 4\nCWrk -1, 0, 5, 16\nCWrk 5 0 7 16\nCWrk 5 4 1\nCWrk 5 0 0 19\n"
            "CWrk 5 0 3 99\nCLWrk 5 63 9\nCLWrk 5 64 9\nCCopyReg 100 5\nCCKey 5 255\nCSrcC 5, 1, 0x80000000, 3, 4, 5, 6\n"
            "CClip 5 0 0 100 100\nCExtDraw 5 3\nCExtPrm 5 1 40\nCExtPrm 5 1 60 255\nCExtDraw 5 99\n" +
            kIdle);
    ASSERT_TRUE(frames(1));
    const CharRec& c = *gScript.charTable[5];
    EXPECT_EQ(c.alpha, 256);
    EXPECT_EQ(c.alphaMode, 0);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.orderKey, 3);
    EXPECT_EQ(c.tone, 211);
    EXPECT_EQ(c.toneColour, 0xFFFFFFu);
    EXPECT_EQ(c.scaleX, 1.0f);  // a zero denominator leaves the scale alone
    EXPECT_EQ(var(2), 5);
    EXPECT_EQ(c.work[0], 0);  // 7 then divided by 0
    EXPECT_EQ(var(3), 0);     // read by code 99 into @3
    EXPECT_EQ(SCRgetLocal(5, 63), 9);
    EXPECT_EQ(var(100), 1001);      // targetSurface first
    EXPECT_EQ(var(100 + 6), 10);    // x
    EXPECT_EQ(var(100 + 23), 211);  // tone
    EXPECT_EQ(c.colourKey, 255u);
    EXPECT_EQ((std::array{c.srcX, c.srcY, c.srcW, c.srcH, c.hotX, c.hotY}), (std::array{1, 0, 3, 4, 5, 6}));
    EXPECT_EQ(c.clipIndex, 1);
    EXPECT_EQ(c.extMode, 4);
    EXPECT_EQ(var(60), 40);
    // CWrk -1 from the main task acts on character 1500.
    EXPECT_EQ(gScript.charTable[1500]->work[0], 5);
}

TEST_F(Tasks, CExtPrmReadsZeroWhereThereIsNoParameter) {
    source("_system.gks",
           std::string(":start\nRegFill 70, 5, -1\nCMake 6\nCMake 7\nCExtDraw 7 3\nCExtPrm 7 2 9\n") +
               "CExtPrm 6, 0, 70, 255\nCExtPrm 7, 19, 71, 255\nCExtPrm 7, -1, 72, 255\nCExtPrm 7, 2, 73, 255\n"
               "CExtPrm 8 0 74 255\n" +  // no character: nothing is written
               kIdle);
    ASSERT_TRUE(frames(1));
    EXPECT_EQ((std::array{var(70), var(71), var(72), var(73), var(74)}), (std::array{0, 0, 0, 9, -1}));
}

TEST_F(Tasks, TimedSourceChangesHoldTheTask) {
    source(
        "_system.gks",
        std::string(":start\nCMake 5\nCShow 5 1\nCSrcA 5 3 1 2 3 4\n@1 = 1\nCSrcAC 5 0 0 9 9 0 0 0\n@2 = 1\n") + kIdle);
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(gScript.charTable[5]->srcX, 1);
    EXPECT_EQ(var(1), 0);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(var(1), 0);
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(var(1), 1);  // held for three frames
    EXPECT_EQ(var(2), 1);  // frames 0 does not wait
    EXPECT_EQ(gScript.charTable[5]->srcW, 9);
}

TEST_F(Tasks, CellTablesFromScriptsAndSurfaceCommands) {
    source("_system.gks",
           std::string(":start\nSMake 7 64 32\nCellTSet 7 \"cells\"\nCMake 2 7\nCShow 2 1\nCCell 2 1\n"
                       "CCell 2 5\nSSize 7 10 11\nSFillR 7, 10, 20, -1, -1, 0xFF00FF00\nSMake 1000 8 8\nSErase 1500\n"
                       "SCopyRL 7, 3, 0, 0, 7, 1, 60, 0, 100, 100\nSChk 12 7\nSChk 13 8\n") +
               kIdle + ":cells\nCellI 0 0 16 16 8 8\nCellI 16 0 16 16 4 4\nCellI 0 0 0 0 0 0\n");
    ASSERT_TRUE(frames(1));
    const CharRec& c = *gScript.charTable[2];
    EXPECT_EQ((std::array{c.srcX, c.srcW, c.hotX}), (std::array{16, 16, 4}));  // cell 5 does not exist
    EXPECT_EQ(var(10), 64);
    EXPECT_EQ(var(11), 32);
    EXPECT_EQ(pixel(7, 63, 31), 0xFF00FF00u);
    EXPECT_EQ(pixel(7, 9, 20), 0u);
    // Lane copy clipped to both surfaces: green of columns 60-63 into alpha of columns 0-3,
    // nothing read past the source's right edge.
    EXPECT_EQ(pixel(7, 0, 25), 0xFF000000u);
    EXPECT_EQ(pixel(7, 3, 31), 0xFF000000u);
    EXPECT_EQ(pixel(7, 4, 25), 0u);
    EXPECT_EQ(pixel(7, 3, 19), 0u);
    EXPECT_EQ(DXGLsurf(1000)->width, 800);  // surfaces beyond 999 are not the script's
    EXPECT_EQ(var(12), 1);
    EXPECT_EQ(var(13), 0);
}

TEST_F(Tasks, SurfaceCommandsDropQueuedLoadsAndBoundTheirNames) {
    testkit::writeFile(dir_ / "Graph" / "p.bmp", std::string("BM"));  // never read: the load is dropped
    const std::string longName(200, 'n');
    source("_system.gks",
           ":start\nLoadPic 5 \"p.bmp\" 0x10000\nLoadPic 6 \"p.bmp\" 0x10000\nSErase 5\nSMake 6 8 8\n"
           "LoadPic 7 \"" +
               longName + "\"\nSMake 8 16 16\nLoadPicAdd 8 0 0 \"abcdefghijklmnopqrstuvwxyz\"\n" + std::string(kIdle));
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(DXGLloaderEntry(5).flags, 0u);
    EXPECT_EQ(DXGLloaderEntry(6).flags, 0u);
    EXPECT_EQ(gLoaderPending.load(), 0);
    EXPECT_EQ(DXGLsurf(5), nullptr);
    EXPECT_EQ(DXGLsurf(6)->width, 8);
    EXPECT_EQ(std::string(gGraphics.surfNameTable[7]), longName.substr(0, 127));
    EXPECT_EQ(std::string(gGraphics.surfNameTable[8], 15), "abcdefghijklmno");
    EXPECT_EQ(gGraphics.surfNameTable[8][15], 0);
}

// Only the fill, the copies and the device-context calls take 1004 and 1005 for the pages;
// every other command uses the number as given. Pastes compose onto any valid slot.
TEST_F(Tasks, ScreenSlotsPageNamesAndFileChecks) {
    const auto r =
        testkit::run("convert -size 8x8 xc:'#00ff00' PNG32:'" + (dir_ / "Graph" / "green.png").string() +
                     "' && convert -size 8x8 xc:'#ff0000' PNG32:'" + (dir_ / "Graph" / "red.png").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    source("_system.gks",
           std::string(":start\nSSize 1004 10 11\nSSize 1001 12 13\nSChk 14 1004\nSChk 15 1001\n"
                       "LoadPicAdd 1001, 20, 30, \"green\"\nLoadPic 5 \"green\"\nSChk 16 5 \"green\"\n"
                       "SChk 17 5 \"Graph/green.png\"\nSChk 18 5 \"red\"\nSChk 19 5 \"Graph\\\\green.PNG\"\n") +
               kIdle);
    ASSERT_TRUE(frames(1));
    EXPECT_EQ((std::array{var(10), var(11), var(12), var(13)}), (std::array{0, 0, 800, 600}));
    EXPECT_EQ(var(14), 0);
    EXPECT_EQ(var(15), 1);
    EXPECT_EQ(pixel(1001, 20, 30), 0xFF00FF00u);
    EXPECT_EQ(pixel(1001, 27, 37), 0xFF00FF00u);
    EXPECT_NE(pixel(1001, 28, 38), 0xFF00FF00u);
    EXPECT_EQ((std::array{var(16), var(17), var(18), var(19)}), (std::array{1, 1, 0, 1}));
}

TEST_F(Tasks, MChkChrTestsTheCharacterUnderTheMouse) {
    source("_system.gks",
           std::string(":start\nSMake 7 40 40\nSFillR 7, 0, 0, 40, 40, 0xFF0000FF\nCMake 3, 7, 0, 0, 40, 40, 100, 100\n"
                       "CMake 4, 7, 0, 0, 40, 40, 300, 100\n:loop\nMChkChr 50 3\nMChkChr 51 4\nMChkChr 52 9\nWait 1\n"
                       "Jump \"loop\"\n"));
    gPlatform.input.mouseX = 110, gPlatform.input.mouseY = 139;
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(uint32_t(var(50)), 0xFF0000FFu);
    EXPECT_EQ(var(51), 0);
    EXPECT_EQ(var(52), 0);
    gPlatform.input.mouseY = 140;
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(var(50), 0);
}

}  // namespace
