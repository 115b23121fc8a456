// Movies: decoding and converting an 800x600 MPEG-1 movie against the ffmpeg command line
// decoding the same file single-threaded, and composing one movie picture into the screen
// against memcpy of the same bytes. The movie is made by ffmpeg when the program starts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ffmpeg/video_track.h"
#include "host/headless/headless_host.h"
#include "host/movies.h"

namespace {

const std::string& moviePath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "gsx_bench_movie.mpg").string();
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=800x600:rate=25 -t 4 "
            "-c:v mpeg1video -q:v 3 -f mpeg '" +
            p + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return p;
    }();
    return path;
}

// Every picture decoded and converted to B, G, R, A at 800 x 600, one thread.
void BM_MovieDecodeConvert(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        host::ff::VideoTrack v;
        std::string error;
        if (!v.open({moviePath(), nullptr}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int64_t t = 0; !v.endedAt(t); t += 400000) {
            if (v.advanceTo(t)) {
                benchmark::DoNotOptimize(v.picture(800, 600));
                ++frames;
            }
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecodeConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: ffmpeg's own decode of the same file, one thread, to nowhere.
void BM_FfmpegCommandLineDecode(benchmark::State& state) {
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i '" + moviePath() + "' -f null -";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegCommandLineDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 800 x 600 movie window composed over the screen, each drawn frame's work.
void BM_MovieCompose(benchmark::State& state) {
    auto host = host::makeHeadlessHost();
    std::string error;
    auto src = host->movies->open(moviePath(), error);
    if (!src) {
        state.SkipWithError(error.c_str());
        return;
    }
    src->update();
    host::MovieLayer layer{src.get(), 0, 0, 1, 1, 1};
    host->movies->setWindow(0, host::Rect{0, 0, 800, 600}, {&layer, 1});
    std::vector<uint8_t> screen(800 * 600 * 4);
    for (auto _ : state) {
        host->movies->drawOver(screen.data(), 800, 600);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen.size()));
}
BENCHMARK(BM_MovieCompose);

void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<uint8_t> from(800 * 600 * 4, 7), to(800 * 600 * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size()));
}
BENCHMARK(BM_MemcpyScreen);

}  // namespace
