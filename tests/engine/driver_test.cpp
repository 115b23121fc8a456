// Start-up, the per-frame driver and shutdown on the headless host, checked from the log of
// the steps they take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "engine/frame_driver.h"
#include "platform/system/frame_pacer.h"
#include "engine/main_loop.h"
#include "platform/system/step_trace.h"
#include "platform/platform_state.h"
#include "engine/window.h"
#include "graphics/graphics_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "script/variables.h"
#include "simulation/sim_state.h"
#include "sound/sound_state.h"
#include "testkit/testkit.h"
#include "script/script_state.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        PLTresetState();
        ENGresetState();
        SAVprogressInit();
        gScript.vars.fill(0);
        // The start script: one frame's wait at a time, for ever.
        testkit::writeFile(game / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
        auto h = host::makeHeadlessHost();
        hh = h.get();
        host::install(std::move(h));
        SYSsetStepSink([this](std::string_view s) {
            if (s == "present" || s == "SCRrunTasks" || s == "draw")
                log.push_back(std::string(s) + "@" + std::to_string(pass));
            else log.emplace_back(s);
        });
    }
    void TearDown() override {
        SYSsetStepSink(nullptr);
        host::uninstall();
    }
    // Runs the game for at most maxPasses passes; onPass runs before each pass.
    int32_t runGame(int64_t maxPasses, std::function<void(int64_t)> onPass = nullptr) {
        LaunchOptions o;
        o.gameFolder = game.path().string();
        o.lockName = "gsx-driver-test-" + std::to_string(getpid());
        o.drainEventsBeforePass = true;
        o.beforePass = [&](int64_t p) {
            pass = p;
            if (p > maxPasses) return false;
            hh->scripted->beginPass(p);
            if (onPass) onPass(p);
            return true;
        };
        return WinMain(o);
    }
    size_t count(const std::string& s) const { return size_t(std::count(log.begin(), log.end(), s)); }
    size_t indexOf(const std::string& s) const { return size_t(std::find(log.begin(), log.end(), s) - log.begin()); }

    testkit::TempDir game;
    host::HeadlessHost* hh = nullptr;
    std::vector<std::string> log;
    int64_t pass = 0;
};

TEST_F(Driver, StartsAndEndsInOrder) {
    EXPECT_EQ(runGame(3), kExitNormal);
    const std::vector<std::string> start = {
        "SYSinitEnvironment", "scramblerKeys", "mountArchives",  "appInfo",      "SAVreadGlobal", "SYScreateWindow",
        "SYSgameStart",       "DSLcreate",     "DSLstreamInit",  "DXGLinit",     "DXGLsetCamera", "BLTinit",
        "showWindow",         "INPinit",       "MOVinit",        "INPimeAttach", "SCRvmInit",     "SCRloadMainScript",
        "seedRandom",         "DXGLloadSurf",  "DXGLcreateSurf", "SNDloadPcm"};
    ASSERT_GE(log.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + long(start.size())), start);
    const std::vector<std::string> end = {"shutdown",      "SCRvmExit",  "INPimeDetach", "MOVreleaseAll", "DXGLrelease",
                                          "DSLstreamExit", "DSLrelease", "INPshutdown",  "FPKunmountAll"};
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - long(end.size()), log.end()), end);
    EXPECT_FALSE(hh->capture->created());
    EXPECT_EQ(count("shutdown"), 1u);
}

TEST_F(Driver, AGameStartEmptiesTheTextEntryAndKeepsTheWordsSetBeforeIt) {
    // At the start's first step the configuration's text words are set and a field is left
    // over from a game before: the start empties the field alone.
    SYSsetStepSink([](std::string_view s) {
        if (s != "SYSgameStart") return;
        gText.configTextCode = 24;
        gText.noSmoothText = 1;
        gText.entry.curField = 3;
        gText.entry.fields[3].caret.column = 5;
    });
    int32_t code = -1, noSmooth = -1, field = -1, caret = -1;
    runGame(1, [&](int64_t) {
        code = gText.configTextCode;
        noSmooth = gText.noSmoothText;
        field = gText.entry.curField;
        caret = gText.entry.fields[3].caret.column;
    });
    EXPECT_EQ(code, 24);
    EXPECT_EQ(noSmooth, 1);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(caret, 0);
}

TEST_F(Driver, FirstPassSettlesWith63LogicFramesThenOneAPass) {
    runGame(4);
    EXPECT_EQ(count("SCRrunTasks@1"), 63u);
    EXPECT_EQ(count("SCRrunTasks@2"), 1u);
    EXPECT_EQ(count("SCRrunTasks@4"), 1u);
    // Each logic frame polls input, runs the popup menus, the tasks and the updates in order.
    const size_t i = indexOf("INPupdateFrame");
    ASSERT_LT(i + 5, log.size());
    EXPECT_EQ(log[i + 1], "SYSrunExCmd");
    EXPECT_EQ(log[i + 2], "SCRrunTasks@1");
    EXPECT_EQ(log[i + 3], "MNUupdateFrame");
    EXPECT_EQ(log[i + 4], "CHIPupdateAll");
    EXPECT_EQ(log[i + 5], "ADBupdate");
}

TEST_F(Driver, PresentsOnlyWhatWasDrawn) {
    runGame(5);
    // The first pass redraws the whole page; nothing changes afterwards.
    EXPECT_EQ(count("present@1"), 1u);
    for (int p = 2; p <= 5; ++p) {
        EXPECT_EQ(count("draw@" + std::to_string(p)), 1u);
        EXPECT_EQ(count("present@" + std::to_string(p)), 0u);
    }
    EXPECT_EQ(hh->capture->presentCount(), 1);
}

TEST_F(Driver, VariableTenEndsTheGameAtTheNextLogicFrame) {
    const int32_t code = runGame(100, [](int64_t p) {
        if (p == 5) SCRsetVar(10, 1);
    });
    EXPECT_EQ(code, kExitNormal);
    EXPECT_EQ(count("SCRrunTasks@5"), 0u);
    EXPECT_EQ(count("draw@5"), 0u);
    EXPECT_EQ(count("SCRrunTasks@4"), 1u);
    EXPECT_EQ(count("shutdown"), 1u);
}

TEST_F(Driver, WithoutACloseMenuTheSecondCloseRequestEndsTheGame) {
    host::Event close;
    close.type = host::EventType::CloseRequest;
    hh->scripted->schedule(7, close);
    hh->scripted->schedule(9, close);
    EXPECT_EQ(runGame(100), kExitNormal);
    EXPECT_EQ(SCRgetVar(10), 1);
    // The first opens menu 1, defined or not; the second finds it open and queues its quit,
    // carried out in that logic frame's menu step; the frame after that ends the game.
    EXPECT_EQ(count("SCRrunTasks@8"), 1u);
    EXPECT_EQ(count("SCRrunTasks@9"), 1u);
    EXPECT_EQ(count("SCRrunTasks@10"), 0u);
}

TEST_F(Driver, ReturningToTheForegroundSettlesAgain) {
    host::Event e;
    e.type = host::EventType::Activate;
    e.value = 0;
    hh->scripted->schedule(3, e);
    e.value = 1;
    hh->scripted->schedule(5, e);
    runGame(6);
    EXPECT_EQ(count("SCRrunTasks@4"), 1u);
    EXPECT_EQ(count("SCRrunTasks@5"), 63u);
    EXPECT_EQ(count("SCRrunTasks@6"), 1u);
}

TEST_F(Driver, TheWindowsFirstActivationIsTheStartsOwn) {
    host::Event e;
    e.type = host::EventType::Activate;
    e.value = 1;
    hh->scripted->schedule(3, e);  // reported late, as some desktops do
    runGame(4);
    EXPECT_EQ(count("SCRrunTasks@1"), 63u);
    EXPECT_EQ(count("SCRrunTasks@3"), 1u);
}

TEST_F(Driver, LatePassCatchesUpAndAPresentRequestCutsIt) {
    // The clock jumps 40 ms during pass 3: pass 4 starts 24 ms late, so n = (24 + 8) / 16 = 2
    // and 3 logic frames are due.
    hh->scripted->scheduleAdvance(3, 40);
    runGame(5);
    EXPECT_EQ(count("SCRrunTasks@4"), 3u);
    EXPECT_EQ(count("SCRrunTasks@5"), 1u);

    log.clear();
    SetUp();
    hh->scripted->scheduleAdvance(3, 40);
    runGame(5, [](int64_t p) {
        if (p == 4) gSave.progress.presentRequest = 1;
    });
    EXPECT_EQ(count("SCRrunTasks@4"), 1u);
    EXPECT_EQ(count("present@4"), 0u);
    EXPECT_EQ(gSave.progress.presentRequest, 0);
}

// A game started again in this process meets nothing of the last one's simulation tables,
// particles, camera or sound levels.
TEST_F(Driver, AGameStartPutsTheRoomsOfTheLastGameBack) {
    gSim.evtDefCount = 3;
    gSim.evtQueueCount[0] = 2;
    gSim.evtMapCount = 1;
    gSim.slg.count = 5;
    gSim.calendar.valid = 1;
    gGraphics.chipLiveCount = 7;
    gGraphics.chipMode = 1;
    gGraphics.viewport = {1, 2, 3, 4};
    gSound.formatLevels = {1, 1, 1};
    struct Seen {
        int32_t defs, queued, mapped, actions, calendar, chips, chipMode, viewportRight, voiceLevel;
    } seen{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    runGame(1, [&](int64_t) {
        seen = {gSim.evtDefCount,   gSim.evtQueueCount[0], gSim.evtMapCount,
                gSim.slg.count,     gSim.calendar.valid,   gGraphics.chipLiveCount,
                gGraphics.chipMode, gGraphics.viewport[2], gSound.formatLevels.voice};
    });
    EXPECT_EQ(seen.defs, 0);
    EXPECT_EQ(seen.queued, 0);
    EXPECT_EQ(seen.mapped, 0);
    EXPECT_EQ(seen.actions, 0);
    EXPECT_EQ(seen.calendar, 0);
    EXPECT_EQ(seen.chips, 0);
    EXPECT_EQ(seen.chipMode, 0);
    EXPECT_EQ(seen.viewportRight, 800);
    EXPECT_EQ(seen.voiceLevel, 4);
}

TEST_F(Driver, AMissingGameFolderFailsTheEnvironmentProbe) {
    LaunchOptions o;
    o.gameFolder = (game / "missing").string();
    o.lockName = "gsx-driver-test-" + std::to_string(getpid());
    EXPECT_EQ(WinMain(o), kExitEnvironmentFailed);
}

}  // namespace
