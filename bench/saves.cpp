// A slot save of a full snapshot (checksum, scramble, temporary file, fsync, rename, folder
// fsync) beside a plain write+fsync+rename of the same 207,036 bytes; the read and check of
// that slot beside a plain read of it. The three commands that copy a range between a save
// and the variables, with a count of 0x7FFFFFFF beside the same command with a count of
// one whole table: the huge count must cost no more. Asking after a slot with no save, a
// thousand times a run, beside a look-up of that slot's file: it must cost about the same.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <random>
#include <vector>

#include "engine/hooks.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/files/mount.h"
#include "platform/files/save_folder.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "save/save_names.h"
#include "save/save_room.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

// Times slot files and save commands in one temporary folder, which folder() makes on first use
// and which is removed at exit. The file benchmarks call the save functions or the system
// directly, while the command benchmarks go through runCommand, which sets up a host and script
// machine, runs a small script once per iteration and takes both down again. Slot 1 is the one
// written under the clock, slot 2 is written before each benchmark that reads it, and slot 9 is
// left without a save for the empty-slot checks.
struct Folder {
    std::filesystem::path dir;
    Folder() {
        char t[] = "/tmp/gsx-bench-saves-XXXXXX";
        dir = mkdtemp(t);
        // Comes first because saves go under this root: BM_PlainRead later opens slot 2 in its
        // Save folder by path.
        SYSinitEnvironment(dir.string());
        SYSsetupScramblerKeys();
        SAVinit();
        // A fixed seed gives the same bytes in every run, so timings compare. The fill follows
        // SAVinit so that initialising cannot overwrite it.
        std::mt19937 rng(3);
        for (auto& b : gSave.snapshot.bytes) b = uint8_t(rng());
    }
    ~Folder() { std::filesystem::remove_all(dir); }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_SlotSave(benchmark::State& state) {
    folder();
    for (auto _ : state)
        if (!SAVwriteSlot(1)) state.SkipWithError("save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotFileSize));
}
BENCHMARK(BM_SlotSave)->Unit(benchmark::kMicrosecond);

void BM_PlainWriteFsyncRename(benchmark::State& state) {
    const auto dir = folder().dir;
    const std::vector<uint8_t> data(kSlotFileSize, 0x5A);
    // Both names lie in one folder because rename works only within one file system.
    const std::string tmp = (dir / "plain.tmp").string(), to = (dir / "plain.dat").string();
    for (auto _ : state) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure too, and fsync is reached only after a full write.
        if (fd < 0 || ::write(fd, data.data(), data.size()) != ssize_t(data.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write");
        ::close(fd);
        if (::rename(tmp.c_str(), to.c_str()) != 0) state.SkipWithError("rename");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotFileSize));
}
BENCHMARK(BM_PlainWriteFsyncRename)->Unit(benchmark::kMicrosecond);

void BM_SlotReadAndCheck(benchmark::State& state) {
    folder();
    SAVwriteSlot(2);
    // Static keeps this large record off the stack. Reading into it rather than gSave.snapshot
    // leaves the bytes that other benchmarks save unchanged.
    static SaveSnapshot s;
    SaveTime t;
    for (auto _ : state)
        if (!SAVreadSlot(2, s, t)) state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotFileSize));
}
BENCHMARK(BM_SlotReadAndCheck)->Unit(benchmark::kMicrosecond);

void BM_PlainRead(benchmark::State& state) {
    folder();
    SAVwriteSlot(2);
    // Must match the name that SAVwriteSlot(2) gives its file, as the path is spelled out here.
    const std::string path = (folder().dir / "Save" / "ZN4P_s02.dat").string();
    std::vector<uint8_t> buf(kSlotFileSize);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, buf.data(), buf.size()) != ssize_t(buf.size())) state.SkipWithError("read");
        ::close(fd);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotFileSize));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

// One script run per iteration: the command, once, on slot 2's file.
void runCommand(benchmark::State& state, const std::string& command) {
    folder();
    host::install(host::makeHeadlessHost());
    ENGinstallHooks();
    gPlatform.engineRunning = 1;
    SAVwriteSlot(2);
    // Built from the argument and the command's length: ILoadReg with 0x7FFFFFFF is 28 characters
    // long, so its script is range128.gks.
    const std::string name = "range" + std::to_string(state.range(0)) + std::to_string(command.size()) + ".gks";
    FILE* f = std::fopen((folder().dir / name).c_str(), "wb");
    // The counter goes up only when the script gets past the command, so a command that stops the
    // script shows up in the check after the loop.
    const std::string s = ":start\n" + command + "\n@4000 = @4000 + 1\n";
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
    SCRresetHandlers();
    SCRvmInit();
    // Cleared once, not per iteration: the variable has to survive each reload of the script for
    // its total to equal the number of runs.
    SCRsetVar(4000, 0);
    for (auto _ : state) {
        if (!SCRloadMainScript(name.c_str())) state.SkipWithError("no script");
        // One call must finish the script, so a command that waits for another frame cannot be
        // timed here.
        if (!SCRrunTasks()) state.SkipWithError("the command did not end in one frame");
    }
    if (SCRgetVar(4000) != int32_t(state.iterations())) state.SkipWithError("the script did not run each time");
    // The library may call a benchmark several times, so each call takes down what it set up and
    // the next starts afresh.
    SCRvmExit();
    SCRresetHandlers();
    gPlatform.engineRunning = 0;
    host::uninstall();
    state.SetLabel(state.range(0) ? "count 0x7FFFFFFF" : "count of a whole table");
}

// Argument 1 picks the huge count and 0 the table's own size, matching the label runCommand sets.
const char* count(const benchmark::State& state, const char* whole) { return state.range(0) ? "0x7FFFFFFF" : whole; }

void BM_ILoadReg(benchmark::State& state) {
    runCommand(state, std::string("ILoadReg 0, 2, 0, ") + count(state, "2000"));
}
BENCHMARK(BM_ILoadReg)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_IGblValGet(benchmark::State& state) {
    runCommand(state, std::string("IGblValGet 0, 0, ") + count(state, "400"));
}
BENCHMARK(BM_IGblValGet)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_IGblValSet(benchmark::State& state) {
    runCommand(state, std::string("IGblValSet 0, 0, ") + count(state, "400"));
}
BENCHMARK(BM_IGblValSet)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_IFileChkOfAnEmptySlot(benchmark::State& state) {
    // @1 runs from 0 to 999 within a single frame, so one iteration makes 1,000 checks.
    runCommand(state, "@1 = 0\n:check\nIFileChk 9, 100\n@1 = @1 + 1\nIf @1 < 1000 \"check\"");
    // Replaces the label about counts that runCommand has just set, which does not apply here.
    state.SetLabel("a thousand checks a run");
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_IFileChkOfAnEmptySlot)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_EmptySlotFileLookup(benchmark::State& state) {
    folder();
    // The name is made anew on each pass, so its cost is part of the look-up.
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(FPKsaveExists(SAVmakeFileName(9)));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_EmptySlotFileLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
