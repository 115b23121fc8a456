/*
 * Sets up a script engine on a headless host for each test and feeds it scripts. script() only
 * writes the file; the next frames() call loads it, and later calls carry on with the same script.
 * The hooks are global, so they are saved before startEngine() can change them and put back at
 * teardown.
 */
#include "testkit/room_vm.h"
#include "script/script_state.h"

#include "script/app_info_commands.h"
#include "script/blocks.h"
#include "script/input_commands.h"

#include "platform/platform_state.h"

namespace testkit {

void RoomVm::startEngine() {
    gScriptHooks.bindHandlers = [] {
        SCRbindBlockAndRegisterCommands();
        SYSbindAppInfoCommands();
        INPbindCommands();
    };
}

void RoomVm::SetUp() {
    savedHooks_ = gScriptHooks;
    auto h = host::makeHeadlessHost();
    // Taken before the move below, which leaves h empty.
    hh = h.get();
    host::install(std::move(h));
    ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
    gPlatform.engineRunning = 1;
    gScript.vars.fill(0);
    startEngine();
    startRooms();
    SCRresetHandlers();
    SCRvmInit();
}

void RoomVm::TearDown() {
    SCRvmExit();
    SCRresetHandlers();
    stopRooms();
    gPlatform.engineRunning = 0;
    gScriptHooks = savedHooks_;
    host::uninstall();
}

void RoomVm::script(const std::string& body) {
    name = "s" + std::to_string(++scripts) + ".gks";
    writeFile(game / name, ":start\n" + body);
    loaded = false;
    ended = false;
}

int RoomVm::frames(int n) {
    if (!loaded) {
        loaded = true;
        if (!SCRloadMainScript(name.c_str())) return -1;
    }
    // A script that ends in its third frame returns 3. One that ends in frame n and one still
    // running both return n, so `ended` tells them apart.
    for (int i = 0; i < n; ++i) {
        if (SCRrunTasks()) {
            ended = true;
            return i + 1;
        }
    }
    return n;
}

void RoomVm::run(const std::string& body) {
    script(body);
    ASSERT_EQ(frames(1), 1) << "the script did not end in one frame";
}

}  // namespace testkit
