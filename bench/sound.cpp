// Sound: mixing 32 playing channels (seconds of output per second of work, so the ratio to
// real time), and decoding an Ogg Vorbis file held in memory against oggdec on the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/mixer.h"
#include "sound/ogg_memory.h"

namespace {

// 32 looping buffers; with mixedRates every other one is 22,050 Hz mono, so it is resampled.
void mixChannels(benchmark::State& state, bool mixedRates) {
    host::Mixer m;
    // 176,400 bytes are one second of 16-bit stereo at 44,100 Hz, but four seconds of the 22,050
    // Hz mono format. The buffers loop, so both kinds keep sounding for as long as the benchmark
    // renders.
    std::vector<uint8_t> data(44100 * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7919 >> 3);
    for (int32_t ch = 0; ch < 32; ++ch) {
        const bool mono = mixedRates && (ch & 1);
        const host::PcmFormat f{mono ? 1 : 2, 16, mono ? 22050 : 44100};
        const int32_t id = m.createBuffer(f, uint32_t(data.size()));
        m.write(id, 0, data);
        // Each channel gets its own volume, -600 down to -910, and its own pan, -1600 up to 1500.
        m.setVolume(id, -600 - ch * 10);
        m.setPan(id, (ch - 16) * 100);
        m.play(id, true);
    }
    std::vector<int16_t> out(44100 * 2);
    for (auto _ : state) {
        m.render(out.data(), 44100, false);
        benchmark::DoNotOptimize(out.data());
    }
    // An iteration renders 44,100 stereo frames, one second of sound, so iterations per second are
    // the ratio itself: 5 ms an iteration gives 200.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Mix32Channels(benchmark::State& state) { mixChannels(state, false); }
void BM_Mix32ChannelsResampled(benchmark::State& state) { mixChannels(state, true); }
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mix32ChannelsResampled)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 20-second stereo piece made with sox and oggenc once per run.
const std::string& oggFile() {
    // The static initialiser runs the tools on the first call only; both Ogg benchmarks then share
    // the file, and its making stays outside their timed loops.
    static const std::string path = [] {
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("gsx-bench-sound-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        const std::string cmd = "cd '" + dir +
                                "' && sox -D -n -r 44100 -b 16 -c 2 src.wav synth 20 pinknoise vol 0.3 && "
                                "oggenc -Q -q 4 -o piece.ogg src.wav";
        // The commands are joined by &&, so a failure of either gives a non-zero status. The empty
        // path is the failure signal that callers must test before using it.
        if (std::system(cmd.c_str()) != 0) return std::string();
        return dir + "/piece.ogg";
    }();
    return path;
}

void BM_OggDecodeInMemory(benchmark::State& state) {
    if (oggFile().empty()) return state.SkipWithError("sox or oggenc missing");
    std::ifstream f(oggFile(), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> pcm;
    // Room for the whole piece, 20 * 44100 * 4 = 3,528,000 bytes, and some spare, set aside before
    // timing starts.
    pcm.reserve(20 * 44100 * 4 + 65536);
    for (auto _ : state) {
        int32_t channels = 0, rate = 0;
        OGGdecodeImage(image, channels, rate, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}

// Each iteration starts a shell and a fresh oggdec that reads the file itself, so process start-up
// is in the figure. The byte count is that of the decoded PCM, to compare with the in-memory
// decoder.
void BM_Oggdec(benchmark::State& state) {
    if (oggFile().empty()) return state.SkipWithError("sox or oggenc missing");
    const std::string cmd = "oggdec -Q -o /dev/null '" + oggFile() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("oggdec failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 20 * 44100 * 4);
}
BENCHMARK(BM_OggDecodeInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
// The work happens in a child process, whose CPU time is not counted as this one's, so only
// wall-clock time can measure it.
BENCHMARK(BM_Oggdec)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
