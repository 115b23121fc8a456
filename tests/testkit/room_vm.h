#pragma once
// A fresh script engine over a scratch game folder on the headless host, running short
// scripts: the start-up the room tests share. A room's fixture puts its own tables in their
// start state in startRooms() and clears them in stopRooms(), inside the script engine's
// lifetime. Alone it binds the script room's own commands; over the engine, EngineVm
// (testkit/engine_vm.h) binds every room's, as the game does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/script_hooks.h"
#include "script/variables.h"
#include "testkit/testkit.h"

namespace testkit {

class RoomVm : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void startRooms() {}
    virtual void stopRooms() {}
    // The rooms above the script engine, started before startRooms(): none here.
    virtual void startEngine();

    // Writes a new start script (a label is put in front) without running it; each gets a
    // name of its own, so no compiled copy of an earlier one is taken for it.
    void script(const std::string& body);
    // Runs up to n frames; the number run before the game ended (then `ended` is set), -1 when
    // the script does not load.
    int frames(int n);
    // Runs a script to its end in one frame.
    void run(const std::string& body);
    int32_t var(int32_t i) const { return SCRgetVar(i); }
    // The game's home: where its saves and the global save are written, and its compiled scripts.
    std::filesystem::path home() const { return FPKsaveRoot(); }
    std::filesystem::path cache() const { return FPKcacheRoot(); }

    TempDir game;
    host::HeadlessHost* hh = nullptr;
    bool loaded = false;
    bool ended = false;
    int scripts = 0;
    std::string name = "_system.gks";

private:
    ScriptHooks savedHooks_{};
};

}  // namespace testkit
