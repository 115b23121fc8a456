#pragma once
// A fresh script engine and save room over a scratch game folder on the headless host,
// running short scripts.
#include <gtest/gtest.h>

#include <string>

#include "engine/window.h"
#include "graphics/rebuild_log.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "testkit/testkit.h"

class SaveVm : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = host::makeHeadlessHost();
        hh = h.get();
        host::install(std::move(h));
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        gEngineRunning = 1;
        gVarTable.fill(0);
        SAVprogressInit();
        SAVinit();
        DXGLresetRebuildLog();
        SCRresetHandlers();
        SCRvmInit();
    }
    void TearDown() override {
        SCRvmExit();
        SCRresetHandlers();
        SAVinit();
        gEngineRunning = 0;
        host::uninstall();
    }
    void script(const std::string& body) {
        name = "s" + std::to_string(++scripts) + ".gks";
        testkit::writeFile(game / name, ":start\n" + body);
        loaded = false;
    }
    int frames(int n) {
        if (!loaded) {
            loaded = true;
            if (!SCRloadMainScript(name.c_str())) return -1;
        }
        for (int i = 0; i < n; ++i)
            if (SCRrunTasks()) return i + 1;
        return n;
    }
    void run(const std::string& body) {
        script(body);
        ASSERT_EQ(frames(1), 1) << "the script did not end in one frame";
    }
    int32_t var(int32_t i) const { return SCRgetVar(i); }

    testkit::TempDir game;
    host::HeadlessHost* hh = nullptr;
    bool loaded = false;
    int scripts = 0;
    std::string name;
};
