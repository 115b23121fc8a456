// A load after an edit into a 500,000-line module: its statements listed and hashed, and
// those of the module as saved aligned with them (one line put in near the top, one changed
// in the middle), beside the fingerprint every load of a module already takes of its image.
// The place record's size for that module is reported as a counter.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "save/place_records.h"
#include "save/save_room.h"
#include "save/statement_align.h"
#include "script/compiled_image.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/statements.h"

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

}  // namespace
