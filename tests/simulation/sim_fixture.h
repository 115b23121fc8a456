#pragma once
// A fresh script engine and simulation tables over a scratch game folder on the headless
// host, running short scripts.
#include <gtest/gtest.h>

#include <string>

#include "common/char_record.h"
#include "script/char_table.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/environment.h"
#include "engine/window.h"
#include "save/progress_state.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "simulation/calendar.h"
#include "simulation/evt_sched.h"
#include "testkit/testkit.h"

class SimVm : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = host::makeHeadlessHost();
        hh = h.get();
        host::install(std::move(h));
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        gEngineRunning = 1;
        gVarTable.fill(0);
        SAVprogressInit();
        SLGevtTablesInit();
        SLGevtQueueInit();
        CALfree(gCalendar);
        SCRresetHandlers();
        SCRvmInit();
    }
    void TearDown() override {
        SCRvmExit();
        SCRresetHandlers();
        CALfree(gCalendar);
        gEngineRunning = 0;
        host::uninstall();
    }
    // Writes a new start script (a label is put in front) without running it; each gets a
    // name of its own, so no compiled copy of an earlier one is taken for it.
    void script(const std::string& body) {
        name = "s" + std::to_string(++scripts) + ".gks";
        testkit::writeFile(game / name, ":start\n" + body);
        loaded = false;
    }
    // Runs up to n frames; the number run before the game ended.
    int frames(int n) {
        if (!loaded) {
            loaded = true;
            if (!SCRloadMainScript(name.c_str())) return -1;
        }
        for (int i = 0; i < n; ++i)
            if (SCRrunTasks()) return i + 1;
        return n;
    }
    // Runs a script to its end in one frame.
    void run(const std::string& body) {
        script(body);
        ASSERT_EQ(frames(1), 1) << "the script did not end in one frame";
    }
    int32_t var(int32_t i) const { return SCRgetVar(i); }

    testkit::TempDir game;
    host::HeadlessHost* hh = nullptr;
    bool loaded = false;
    int scripts = 0;
    std::string name = "_system.gks";
};
