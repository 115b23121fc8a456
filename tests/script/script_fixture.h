#pragma once
// A fresh script engine over a scratch game folder on the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/char_table.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/environment.h"
#include "engine/window.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "testkit/testkit.h"

class ScriptVm : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = host::makeHeadlessHost();
        hh = h.get();
        host::install(std::move(h));
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        gEngineRunning = 1;
        gVarTable.fill(0);
        gCharLocals.fill(0);
        SCRresetHandlers();
        SCRvmInit();
    }
    void TearDown() override {
        SCRvmExit();
        SCRresetHandlers();
        gEngineRunning = 0;
        host::uninstall();
    }
    void source(const std::string& name, const std::string& text) { testkit::writeFile(game / name, text); }
    // Loads _system.gks and runs up to n frames; the frames run before the game ended.
    int frames(int n) {
        if (!loaded) {
            loaded = true;
            if (!SCRloadMainScript("_system.gks")) return -1;
        }
        for (int i = 0; i < n; ++i) {
            if (SCRrunTasks()) {
                ended = true;
                return i + 1;
            }
        }
        return n;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> v;
        for (const auto& s : hh->answers->shown()) v.push_back(s.text);
        return v;
    }
    int32_t var(int32_t i) const { return SCRgetVar(i); }

    testkit::TempDir game;
    host::HeadlessHost* hh = nullptr;
    bool loaded = false;
    bool ended = false;
};
