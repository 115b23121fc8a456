// A load after an edit into a 500,000-line module: its statements listed and hashed, and
// those of the module as saved aligned with them (one line put in near the top, one changed
// in the middle), beside the fingerprint every load of a module already takes of its image.
// The place record's size for that module is reported as a counter. Then whole loads of a
// slot saved on that module's page, into the module unchanged and edited (the record read
// from its file, the statements listed and aligned, every place carried), beside a plain
// start of the game in the same module.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/files/scrambler.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "save/place_records.h"
#include "save/save_room.h"
#include "save/statement_align.h"
#include "script/compiled_image.h"
#include "save/snapshot_services.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/runner_services.h"
#include "script/slots.h"
#include "script/statements.h"
#include "script/script_state.h"

namespace {

constexpr int kLines = 500000;

std::string module(bool edited) {
    std::string s;
    s.reserve(size_t(kLines) * 20);
    s += ":start\n";
    if (edited) s += "@2 = 2\n";
    for (int i = 0; i < kLines; ++i) {
        if (edited && i == kLines / 2) {
            s += "@1 = -1\n";
            continue;
        }
        switch (i % 10) {
            case 0: s += ":l" + std::to_string(i) + "\n"; break;
            case 3: s += "CallSub \"r\", " + std::to_string(i) + "\n"; break;
            case 6: s += "Wait 1\n"; break;
            default: s += "@1 = @1 + " + std::to_string(i) + "\n"; break;
        }
    }
    return s + ":r\nReturn\n";
}

struct Modules {
    std::filesystem::path dir;
    std::vector<uint64_t> saved;  // the statements' hashes as saved
    size_t recordBytes = 0;
    const ScriptSlot* now = nullptr;
    Modules() {
        char t[] = "/tmp/gsx-bench-places-XXXXXX";
        dir = mkdtemp(t);
        std::ofstream(dir / "was.gks") << module(false);
        std::ofstream(dir / "now.gks") << module(true);
        host::install(host::makeHeadlessHost());
        SYSinitEnvironment(dir.string());
        ENGinstallHooks();
        SAVinit();
        const ScriptSlot* was = SCRslot(SCRloadScript(-1, "was.gks"));
        if (!was) return;
        const auto r = SAVrecordOfSlot(*was);
        saved = r->hashes;
        recordBytes = SAVencodeRecord(*r).size();
        now = SCRslot(SCRloadScript(-1, "now.gks"));
    }
    ~Modules() { std::filesystem::remove_all(dir); }
};

Modules& modules() {
    static Modules m;
    return m;
}

void BM_ImageFingerprint(benchmark::State& state) {
    const Modules& m = modules();
    if (!m.now) return state.SkipWithError("the module did not load");
    for (auto _ : state) benchmark::DoNotOptimize(SCRimageFingerprint(m.now->image));
    state.counters["statements"] = double(m.saved.size());
}
BENCHMARK(BM_ImageFingerprint)->Unit(benchmark::kMillisecond);

void BM_StatementsListed(benchmark::State& state) {
    const Modules& m = modules();
    if (!m.now) return state.SkipWithError("the module did not load");
    for (auto _ : state) benchmark::DoNotOptimize(SCRstatements(*m.now).size());
}
BENCHMARK(BM_StatementsListed)->Unit(benchmark::kMillisecond);

// What a load into the edited module does once per saved image: list the statements as
// they are, align the saved ones with them.
void BM_AlignAfterEdit(benchmark::State& state) {
    const Modules& m = modules();
    if (!m.now) return state.SkipWithError("the module did not load");
    int64_t kept = 0;
    for (auto _ : state) {
        const std::vector<ScrStatement> st = SCRstatements(*m.now);
        std::vector<uint64_t> now;
        now.reserve(st.size());
        for (const ScrStatement& s : st) now.push_back(s.hash);
        const std::vector<int32_t> match = SAValignStatements(m.saved, now);
        kept = 0;
        for (const int32_t j : match) kept += j >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = double(kept);
    state.counters["statements"] = double(m.saved.size());
    state.counters["record_bytes"] = double(m.recordBytes);
}
BENCHMARK(BM_AlignAfterEdit)->Unit(benchmark::kMillisecond);

// A game whose module saves slot 1 on its page 5 and then idles, with the 500,000 lines
// after; edited, a line goes in before the page and one changes in the middle.
std::string game(bool edited) {
    std::string s = module(edited);
    const std::string head =
        ":start\n" + std::string(edited ? "@2 = 2\n" : "") + "IPageStart 5\nISave 1\n:idle\nWait 1\nJump \"idle\"\n";
    return head + s.substr(s.find('\n') + 1 + (edited ? 7 : 0));
}

// Two game folders with the same slot 1 and its record, saved in the module as first
// written: one keeps that module, the other has it edited.
struct Games {
    std::filesystem::path unchanged, edited;
    bool ok = false;
    static void start(const std::filesystem::path& dir) {
        SYSinitEnvironment(dir.string());
        gPlatform.engineRunning = 1;
        FPKinitSaveFolder();
        SYSsetupScramblerKeys();
        SAVinit();
        SCRresetHandlers();
        SCRvmInit();
    }
    Games() {
        char a[] = "/tmp/gsx-bench-load-a-XXXXXX", b[] = "/tmp/gsx-bench-load-b-XXXXXX";
        unchanged = mkdtemp(a);
        edited = mkdtemp(b);
        // The games' homes, where their saves go, beside them rather than the player's.
        setenv("XDG_DATA_HOME", (unchanged / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (unchanged / "cache").c_str(), 1);
        modules();
        std::ofstream(unchanged / "_system.gks") << game(false);
        start(unchanged);
        if (!SCRloadMainScript("_system.gks")) return;
        namespace fs = std::filesystem;
        const fs::path saves = FPKsaveRoot();
        if (saves.empty()) return;
        const fs::path slot = saves / "Save" / "ZN4P_s01.dat";
        for (int f = 0; f < 100 && !fs::exists(slot); ++f) SCRrunTasks();
        SCRvmExit();
        std::ofstream(edited / "_system.gks") << game(true);
        // Each compiled once, outside the timing; the edited game's home gets the same saves.
        start(edited);
        std::error_code ec;
        fs::copy(saves / "Save", fs::path(FPKsaveRoot()) / "Save",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        ok = !ec && fs::exists(slot) && SCRloadMainScript("_system.gks");
        SCRvmExit();
    }
    ~Games() {
        std::filesystem::remove_all(unchanged);
        std::filesystem::remove_all(edited);
    }
};

Games& games() {
    static Games g;
    return g;
}

// A start of the game in its module: the compiled module loaded and its first frame run.
void BM_PlainStart(benchmark::State& state) {
    Games& g = games();
    if (!g.ok) return state.SkipWithError("the games were not made");
    for (auto _ : state) {
        state.PauseTiming();
        Games::start(g.unchanged);
        state.ResumeTiming();
        if (!SCRloadMainScript("_system.gks")) state.SkipWithError("no script");
        SCRrunTasks();
        state.PauseTiming();
        SCRvmExit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The load of slot 1 in a game started in the module, unchanged (Arg 0) or edited (Arg 1).
void BM_LoadSlot(benchmark::State& state) {
    Games& g = games();
    if (!g.ok) return state.SkipWithError("the games were not made");
    const bool edited = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Games::start(edited ? g.edited : g.unchanged);
        if (!SCRloadMainScript("_system.gks")) state.SkipWithError("no script");
        gScript.requests = 1 | kRequestSlotLoad;
        state.ResumeTiming();
        if (SAVperformLoad() != 1) state.SkipWithError("the load was refused");
        state.PauseTiming();
        SCRvmExit();
        state.ResumeTiming();
    }
    state.SetLabel(edited ? "into the module edited" : "into the module unchanged");
}
BENCHMARK(BM_LoadSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
