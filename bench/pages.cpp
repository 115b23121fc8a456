// A skip through 1,000 pages never read, one page a logic frame: with global saving on every
// page end rewrites the global save (temporary file, fsync, rename), beside the same skip
// with saving off. Pages per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/hooks.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/files/mount.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/save_state.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/runner_services.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

// Writes a looping script into a temporary game folder once, then times running it to its end with
// global saving on or off. Each iteration first resets variables, page progress, saves, handlers
// and the script machine with the clock stopped; without the progress reset, later iterations
// would meet pages already read. This count sets both the script's loop bound and the checks after
// the run.
constexpr int kPages = 1000;

struct Game {
    std::filesystem::path dir;
    Game() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char t[] = "/tmp/gsx-bench-pages-XXXXXX";
        dir = mkdtemp(t);
        host::install(host::makeHeadlessHost());
        SYSinitEnvironment(dir.string());
        SYSsetupScramblerKeys();
        ENGinstallHooks();
        gPlatform.engineRunning = 1;
        FILE* f = std::fopen((dir / "_system.gks").c_str(), "wb");
        // The body runs before the test, so pages 0 to 999 are opened and @1 leaves the loop at
        // 1000.
        const std::string s =
            ":start\nISkipSet 0x400, 1\n@1 = 0\n:loop\nIPageStart @1\nIPageEnd 0\n@1 = @1 + 1\nIf @1 < " +
            std::to_string(kPages) + " \"loop\"\n";
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
    ~Game() { std::filesystem::remove_all(dir); }
};

Game& game() {
    static Game g;
    return g;
}

void BM_SkipUnreadPages(benchmark::State& state) {
    game();
    const bool saving = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        gScript.vars.fill(0);
        SAVprogressInit();
        SAVinit();
        SCRresetHandlers();
        SCRvmInit();
        if (!SCRloadMainScript("_system.gks")) state.SkipWithError("no script");
        // Set after the resets and the load, so that neither can override the choice.
        gSave.global.on = saving ? 1 : 0;
        state.ResumeTiming();
        int frames = 0;
        while (!SCRrunTasks()) ++frames;
        state.PauseTiming();
        // The call that ends the script is not counted, so 1,000 pages at one a frame give at
        // least 999.
        if (frames < kPages - 1 || SCRgetVar(1) != kPages || !SAVisPageRead(kPages - 1))
            state.SkipWithError("the skip did not run through every page");
        SCRvmExit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPages);
    state.SetLabel(saving ? "global saving on" : "global saving off");
}
// Wall time, since waiting on fsync uses little processor time.
BENCHMARK(BM_SkipUnreadPages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
