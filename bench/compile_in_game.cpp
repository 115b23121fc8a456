// gsxc compiling one script of a big game (50 scripts, 200,000 lines; the start script calls
// into every other one) inside the game's folder, where it learns the labels of every script
// its calls name, beside the same script compiled outside any game, and gsxc --check reading
// the whole game. Each run is the program
// as an author starts it. GSX_BENCH_OTHER_GSXC names another build's gsxc to run inside the
// game beside this one's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kScripts = 50;
constexpr int kLinesEach = 4000;
constexpr int kCallsEach = 20;  // from the start script into each other one

struct BigGame {
    fs::path dir, gsxc;
    size_t startLines = 0;  // of the script compiled
    BigGame() {
        std::error_code ec;
        gsxc = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "gsxc";
        dir = fs::temp_directory_path() / ("gsx-bench-game-" + std::to_string(getpid()));
        fs::create_directories(dir / "game" / "Script");
        fs::create_directories(dir / "apart");
        for (int m = 0; m < kScripts; ++m) {
            const std::string me = m == 0 ? "_system" : "part" + std::to_string(m);
            std::string text;
            int lines = 0;
            for (int b = 0; lines < kLinesEach; ++b, lines += 9) {
                const std::string label = m == 0 && b == 0 ? "start" : me + "_l" + std::to_string(b);
                text += ":" + label + "\nLoadPic 1, \"bg\"\n@" + std::to_string(1000 + b % 100) + " = " +
                        std::to_string(b) + "\nIPageStart " + std::to_string(m * 1000 + b) +
                        "\n{2\nSome words here and there, a line of text.\n}\nIPageEnd 2\nWait 1\n";
            }
            if (m == 0)
                for (int o = 1; o < kScripts; ++o)
                    for (int k = 0; k < kCallsEach; ++k)
                        text += "ExtCall \"part" + std::to_string(o) + "\", \"part" + std::to_string(o) + "_l" +
                                std::to_string(k) + "\"\n";
            text += m == 0 ? "GameEnd 0\n" : "Return\n";
            std::ofstream(dir / "game" / "Script" / (me + ".gks"), std::ios::binary) << text;
            if (m != 0) continue;
            // The picture every block loads: a 1x1 24-bit BMP.
            const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                                         0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
                                         0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 0, 0};
            fs::create_directories(dir / "game" / "Graph");
            std::ofstream(dir / "game" / "Graph" / "bg.bmp", std::ios::binary)
                .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
            std::ofstream(dir / "apart" / "_system.gks", std::ios::binary) << text;
            startLines = size_t(std::count(text.begin(), text.end(), '\n'));
        }
    }
    ~BigGame() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const BigGame& game() {
    static const BigGame g;
    return g;
}

// Runs the gsxc program on source, writing out (or, with out empty, checks the game folder
// source); false when it does not end with status 0.
bool compile(const fs::path& gsxc, const fs::path& source, const fs::path& out) {
    const std::string program = gsxc.string(), src = source.string(), dst = out.string();
    char dashO[] = "-o", check[] = "--check";
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(src.c_str()), dashO,
                    const_cast<char*>(dst.c_str()), nullptr};
    char* checkArgs[] = {const_cast<char*>(program.c_str()), check, const_cast<char*>(src.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, out.empty() ? checkArgs : args, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run(benchmark::State& state, const fs::path& source, const fs::path& gsxc = game().gsxc, bool check = false) {
    const fs::path out = check ? fs::path() : game().dir / "out.gkx";
    for (auto _ : state)
        if (!compile(gsxc, source, out)) {
            state.SkipWithError("gsxc failed");
            return;
        }
    state.counters["lines"] = double(game().startLines);
}

void BM_CompileOutsideGame(benchmark::State& state) { run(state, game().dir / "apart" / "_system.gks"); }
void BM_CompileInsideGame(benchmark::State& state) { run(state, game().dir / "game" / "Script" / "_system.gks"); }
// Every script of the game, every name and label looked for: all 200,000 lines.
void BM_CheckWholeGame(benchmark::State& state) { run(state, game().dir / "game", game().gsxc, true); }

const bool gOther = [] {
    const char* other = std::getenv("GSX_BENCH_OTHER_GSXC");
    if (other && *other)
        benchmark::RegisterBenchmark("BM_CompileInsideGameOtherGsxc",
                                     [path = fs::path(other)](benchmark::State& state) {
                                         run(state, game().dir / "game" / "Script" / "_system.gks", path);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->UseRealTime();
    return true;
}();

}  // namespace

// Side by side in one run; --benchmark_enable_random_interleaving=true with repetitions
// spreads a busy machine's load over all of them.
BENCHMARK(BM_CompileOutsideGame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_CompileInsideGame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_CheckWholeGame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
