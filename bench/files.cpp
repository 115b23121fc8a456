// FBX decoding beside zlib's inflate of the same data, and resolver lookups in a
// 10,000-entry archive and in a folder of 10,000 loose files.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/system/environment.h"
#include "platform/files/fbx.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "platform/platform_state.h"

namespace {

// A picture-like 1024x768 BGRA image: gradients, flat areas, a repeated tile and some noise.
const std::vector<uint8_t>& picture() {
    // Built on the first call and kept, so the FBX and zlib benchmarks pack exactly the same
    // bytes. Both call it before their loops, which keeps the building out of the timings.
    static const std::vector<uint8_t> px = [] {
        std::vector<uint8_t> v(1024 * 768 * 4);
        // The fixed seed gives the same noise on every run, so packed sizes and times can be
        // compared between runs.
        std::mt19937 rng(5);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                uint8_t* p = &v[size_t(y * 1024 + x) * 4];
                if (y < 256) {
                    p[0] = uint8_t(x / 4), p[1] = uint8_t(y), p[2] = 128;
                } else if (y < 512) {
                    // Tiles of 16 x 16 whose colour depends on the sum of column and row, so the
                    // pattern repeats every 64 pixels both ways. At x = 40, y = 260: (2 + 16) % 4
                    // = 2, giving the bytes 80, 140 and, from 40 % 16 * 8, 64.
                    const int t = ((x / 16) + (y / 16)) % 4;
                    p[0] = uint8_t(40 * t), p[1] = uint8_t(200 - 30 * t), p[2] = uint8_t(x % 16 * 8);
                } else {
                    // One draw of 0 to 23 is shared by the three colour bytes; the largest sum is
                    // 113, so none wraps.
                    const uint8_t n = uint8_t(rng() % 24);
                    p[0] = uint8_t(90 + n), p[1] = uint8_t(60 + n), p[2] = uint8_t(30 + n);
                }
                p[3] = 255;
            }
        return v;
    }();
    return px;
}

void BM_FbxDecode(benchmark::State& state) {
    const auto& data = picture();
    const auto img = FBXencode(data, "BMP");
    // Sized to the unpacked length once and reused, so allocating this buffer is not timed.
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        if (!FPKfbxDecode(out, img)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, as the zlib benchmark does, so the two rates compare directly even
    // where the packed sizes differ.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["packed_ratio"] = double(img.size()) / double(data.size());
}
BENCHMARK(BM_FbxDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const auto& data = picture();
    // The worst-case size at first; compress2 overwrites it with the real packed length. The
    // vector keeps its larger size, so the code below must use packedSize and not packed.size().
    uLongf packedSize = compressBound(uLong(data.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), 6);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        // uncompress reads n as the room available and writes back the length produced, so it is
        // set afresh for each pass.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, packed.data(), packedSize) != Z_OK) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["packed_ratio"] = double(packedSize) / double(data.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// A game folder with a 10,000-entry archive (prefix Graph\) and, in a second folder,
// 10,000 loose files under Graph/.
struct Games {
    std::string archiveGame, looseGame;
    Games() {
        // mkdtemp replaces the X's in place, so this must be a writable array. root points into it
        // and dies with the constructor; the two strings keep their own copies.
        char a[] = "/tmp/bench-files-XXXXXX";
        const char* root = mkdtemp(a);
        if (!root) std::abort();
        archiveGame = std::string(root) + "/archive";
        looseGame = std::string(root) + "/loose";
        std::filesystem::create_directories(archiveGame);
        std::filesystem::create_directories(looseGame + "/Graph");
        std::vector<PackItem> items;
        for (int i = 0; i < 10000; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "g%05d.PNG", i);
            // One byte of content per entry keeps the weight on the number of names, not on the
            // data.
            items.push_back({name, {uint8_t(i)}, false});
            std::ofstream(looseGame + "/Graph/" + name) << 'x';
        }
        const auto image = FPKbuildArchive(std::move(items), "Graph\\");
        // The temporary stream closes at the end of this statement, so the archive is complete on
        // disk before a benchmark mounts it.
        std::ofstream(archiveGame + "/ZN4P_Grp.fpk", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    ~Games() {
        std::error_code ec;
        // Both game folders share one root, so removing the parent of either clears both. The
        // error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(std::filesystem::path(archiveGame).parent_path(), ec);
    }
};
Games& games() {
    static Games g;
    return g;
}

// bg names cycle through the entries; each resolve tries 9 candidates before Graph\name.PNG.
void resolveLoop(benchmark::State& state) {
    std::string out;
    uint32_t flags = 0;
    int i = 0;
    char name[16];
    for (auto _ : state) {
        // 7919 shares no factor with 10,000, so the first 10,000 steps name each entry once, in
        // scattered order: 7919, 5838, 3757 and so on.
        std::snprintf(name, sizeof name, "g%05d", (i += 7919) % 10000);
        if (!FPKresolvePath(out, &flags, name, "Graph")) state.SkipWithError("not found");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ResolveInArchive(benchmark::State& state) {
    FPKinitFiles();
    gPlatform.moduleDir = games().archiveGame;
    // The folder holds a single archive, so any count but 1 means the lookups would not be
    // measuring it.
    if (SYSmountArchives() != 1) state.SkipWithError("mount failed");
    resolveLoop(state);
    FPKinitFiles();
}
BENCHMARK(BM_ResolveInArchive);

// Nothing is mounted here, and this game folder has no archive in it: the names can only be found
// as files on disk.
void BM_ResolveLooseFolder(benchmark::State& state) {
    FPKinitFiles();
    gPlatform.moduleDir = games().looseGame;
    resolveLoop(state);
    FPKinitFiles();
}
BENCHMARK(BM_ResolveLooseFolder);

void BM_ArchiveLookup(benchmark::State& state) {
    FPKinitFiles();
    gPlatform.moduleDir = games().archiveGame;
    SYSmountArchives();
    int i = 0;
    char name[24];
    for (auto _ : state) {
        // The full stored path, folder and extension included, goes straight to FPKlookup, without
        // the resolver's candidates. It takes 16 characters and the terminator, hence the larger
        // buffer than in resolveLoop.
        std::snprintf(name, sizeof name, "Graph\\g%05d.png", (i += 7919) % 10000);
        uint32_t index = 0;
        benchmark::DoNotOptimize(FPKlookup(name, &index, 0));
    }
    FPKinitFiles();
}
BENCHMARK(BM_ArchiveLookup);

}  // namespace
