// The interpreter on a tight arithmetic loop, in instructions and loop turns per second,
// beside the same loop in Lua 5.4; and the compiler in source lines per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/hooks.h"
#include "engine/window.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/compiler.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "script/script_state.h"

#ifdef GSX_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

// Times one loop of kTurns turns in the script interpreter and in Lua, and the script compiler
// over a generated source. A Game object writes the loop to a temporary folder and brings the
// engine up around it; the interpreter benchmark then reloads and runs that script in each
// iteration and reads the results from gScript.vars. The Lua variants differ only in the chunk
// they hand to luaLoop, and BM_Compile works on a string in memory without a Game.
constexpr int kTurns = 1000000;

// One turn: @1 = @1 + 1; @2 = @2 ^ @1 * 3; If @1 < N "loop".
std::string loopSource() {
    // The test stands at the bottom, so the body runs exactly kTurns times: on the last turn @1
    // becomes 1000000, 1000000 < 1000000 fails, and the script runs off its end.
    return ":start\n@1 = 0\n@2 = 0\n:loop\n@1 = @1 + 1\n@2 = @2 ^ @1 * 3\nIf @1 < " + std::to_string(kTurns) +
           " \"loop\"\n";
}

struct Game {
    std::filesystem::path dir;
    int32_t turnInstructions = 0;
    Game() {
        dir = std::filesystem::temp_directory_path() / ("gsx-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before SCRloadMainScript is called.
        std::ofstream(dir / "_system.gks") << loopSource();
        SYSinitEnvironment(dir.string());
        gPlatform.engineRunning = 1;
        ENGinstallHooks();
        SCRvmInit();
        SCRloadMainScript("_system.gks");
        // The slot can be looked up only once the script is loaded. Label 0 is :start and label 1
        // is :loop, so a label added before :loop in loopSource would spoil the count below.
        const ScriptSlot* s = SCRslot(SCRcharAt(kMainTask)->moduleSlot);
        // Instructions from the loop label to the end: one turn.
        turnInstructions = s->tokenCount() - s->image.labels[1].target;
    }
    ~Game() {
        SCRvmExit();
        // With an error_code, remove_all reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_InterpreterLoop(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        // The load is repeated inside the timed loop, so its cost is part of the figures, spread
        // over a million turns.
        SCRloadMainScript("_system.gks");
        SCRrunTasks();  // runs the whole loop; the module's end ends the task
        benchmark::DoNotOptimize(gScript.vars[2]);
    }
    if (gScript.vars[1] != kTurns) state.SkipWithError("loop did not run to its end");
    // The product starts as a double, so kTurns * turnInstructions is never computed in int, where
    // it would overflow from 2148 instructions a turn.
    state.counters["instructions/s"] =
        benchmark::Counter(double(state.iterations()) * kTurns * g.turnInstructions, benchmark::Counter::kIsRate);
    state.counters["turns/s"] = benchmark::Counter(double(state.iterations()) * kTurns, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterLoop)->Unit(benchmark::kMillisecond);

#ifdef GSX_HAVE_LUA
// The same loop in Lua 5.4, with its two variables as locals, as a table's entries (as the
// interpreter keeps them, in an array) and as globals.
void luaLoop(benchmark::State& state, const std::string& code) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, code.c_str()) != LUA_OK) {
        state.SkipWithError("Lua did not compile the loop");
        lua_close(L);
        return;
    }
    // luaL_ref pops the compiled chunk and keeps it in the registry. lua_call consumes the
    // function it runs, so each iteration pushes it again from there, and popping the one result
    // leaves the stack level.
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    lua_close(L);
    state.counters["turns/s"] = benchmark::Counter(double(state.iterations()) * kTurns, benchmark::Counter::kIsRate);
}

void BM_LuaLoop(benchmark::State& state) {
    // Like the script's If, until tests after the body, so the number of turns is the same. In Lua
    // ~ binds looser than *, so b goes 0, 3, 3 ~ 6 = 5.
    luaLoop(state, "local a, b = 0, 0\nrepeat a = a + 1; b = b ~ a * 3 until not (a < " + std::to_string(kTurns) +
                       ")\nreturn b");
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

void BM_LuaLoopTable(benchmark::State& state) {
    luaLoop(state, "local v = {0, 0}\nrepeat v[1] = v[1] + 1; v[2] = v[2] ~ v[1] * 3 until not (v[1] < " +
                       std::to_string(kTurns) + ")\nreturn v[2]");
}
BENCHMARK(BM_LuaLoopTable)->Unit(benchmark::kMillisecond);

void BM_LuaLoopGlobals(benchmark::State& state) {
    luaLoop(state,
            "a, b = 0, 0\nrepeat a = a + 1; b = b ~ a * 3 until not (a < " + std::to_string(kTurns) + ")\nreturn b");
}
BENCHMARK(BM_LuaLoopGlobals)->Unit(benchmark::kMillisecond);
#endif

void BM_Compile(benchmark::State& state) {
    std::string src;
    int lines = 0;
    for (int i = 0; i < 2000; ++i) {
        src += ":l" + std::to_string(i) + "\n";
        src += "@" + std::to_string(i % 4000) + " = (@1 + " + std::to_string(i) + ") * 3 - %Random(10)\n";
        src += "If @2 < 5 \"l" + std::to_string(i) + "\"\n";
        src += "CallSub \"f\" 2100 1 2 3 // a comment\n";
        src += "{1 Text of the line \\n with an escape}\n";
        // Five lines a round, 10,000 in all; the \\n in the text line is a backslash and an n, not
        // a line break.
        lines += 5;
    }
    for (auto _ : state) {
        ScrImage img;
        SCRcompile(0, src, img);
        benchmark::DoNotOptimize(img.tokens.data());
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * lines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond);

}  // namespace
