// A slot save of a full snapshot (checksum, scramble, temporary file, fsync, rename, folder
// fsync) beside a plain write+fsync+rename of the same 207,036 bytes; the read and check of
// that slot beside a plain read of it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/files/mount.h"
#include "platform/system/environment.h"
#include "save/save_room.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"

namespace {

struct Folder {
    std::filesystem::path dir;
    Folder() {
        char t[] = "/tmp/gsx-bench-saves-XXXXXX";
        dir = mkdtemp(t);
        SYSinitEnvironment(dir.string());
        SYSsetupScramblerKeys();
        SAVinit();
        std::mt19937 rng(3);
        for (auto& b : gSnapshot.bytes) b = uint8_t(rng());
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
    const std::string tmp = (dir / "plain.tmp").string(), to = (dir / "plain.dat").string();
    for (auto _ : state) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

}  // namespace
