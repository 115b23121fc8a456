// A long headless run of the demo with random scripted input: its peak memory stays within
// 10% of a short run's with the same input. GSX_SOAK_FRAMES sets the long run (60,000 frames,
// 1000 s of game time, unless told).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <string>

#include "testkit/peak_memory.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Keys, pointer moves, clicks and the wheel about every eight passes; nothing that ends the game.
std::string randomInput(int64_t passes, uint32_t seed) {
    static const int kKeys[] = {0x1C, 0x39, 0x2E, 0xC8, 0xD0, 0xCB, 0xCD, 0x1D, 0x2A};
    static const char* kButtons[] = {"left", "right", "middle"};
    std::mt19937 g(seed);
    std::string s;
    for (int64_t p = 1; p <= passes; p += 1 + int64_t(g() % 16)) {
        const std::string at = std::to_string(p) + " ";
        const std::string next = std::to_string(p + 1) + " ";
        switch (g() % 5) {
            case 0: {
                const std::string k = std::to_string(kKeys[g() % std::size(kKeys)]);
                s += at + "key down " + k + "\n" + next + "key up " + k + "\n";
                break;
            }
            case 1: s += at + "mouse " + std::to_string(g() % 800) + " " + std::to_string(g() % 600) + "\n"; break;
            case 2: {
                const std::string b = kButtons[g() % 3];
                s += at + "button " + b + " down\n" + next + "button " + b + " up\n";
                break;
            }
            case 3: s += at + "wheel " + std::string(g() % 2 ? "120" : "-120") + "\n"; break;
            default: s += at + "advance " + std::to_string(g() % 40) + "\n"; break;
        }
    }
    return s;
}

int32_t word(const std::string& b, size_t i) {
    return int32_t(uint32_t(uint8_t(b[4 * i])) | uint32_t(uint8_t(b[4 * i + 1])) << 8 |
                   uint32_t(uint8_t(b[4 * i + 2])) << 16 | uint32_t(uint8_t(b[4 * i + 3])) << 24);
}

struct DemoRun {
    testkit::MeasuredRun r;
    int32_t frames = 0;  // the frames the demo's score line counted (variable 2000)
};

// The demo in a folder of its own (a headless run locks its game folder), for frames passes.
DemoRun runDemo(const testkit::TempDir& work, const std::string& name, const fs::path& input, int64_t frames) {
    const fs::path game = work / name;
    fs::copy(testkit::builtGame("tour"), game, fs::copy_options::recursive);
    const fs::path vars = work / (name + ".vars");
    DemoRun out;
    out.r = testkit::runMeasured("exec '" + testkit::builtProgram("gsx").string() + "' '" + game.string() +
                                     "' --headless --frames " + std::to_string(frames) + " --input '" + input.string() +
                                     "' --dump-vars '" + vars.string() + "'",
                                 3600);
    if (fs::exists(vars)) out.frames = word(testkit::readFile(vars), 2000);
    return out;
}

TEST(Soak, PeakMemoryOfALongRunStaysWithinTenPercentOfAShortOne) {
    const char* env = std::getenv("GSX_SOAK_FRAMES");
    const int64_t longFrames = env && *env ? std::atoll(env) : 60000, shortFrames = 3000;
    testkit::TempDir work;
    const fs::path input = work / "input.txt";
    testkit::writeFile(input, randomInput(longFrames, 20261218));
    // Side by side: the two runs are independent, and the long one sets the time.
    auto longRun = std::async(std::launch::async, [&] { return runDemo(work, "long", input, longFrames); });
    const DemoRun shortRun = runDemo(work, "short", input, shortFrames);
    const DemoRun l = longRun.get();
    ASSERT_EQ(shortRun.r.status, 0) << shortRun.r.output;
    ASSERT_EQ(l.r.status, 0) << l.r.output;
    // Both went on to their last frame rather than ending early.
    EXPECT_GT(shortRun.frames, shortFrames / 4);
    EXPECT_GT(l.frames, longFrames / 4);
    std::printf("peak memory: %lld KB after %lld frames, %lld KB after %lld frames (%.3f)\n",
                static_cast<long long>(shortRun.r.peakKb), static_cast<long long>(shortFrames),
                static_cast<long long>(l.r.peakKb), static_cast<long long>(longFrames),
                double(l.r.peakKb) / double(shortRun.r.peakKb));
    EXPECT_LE(double(l.r.peakKb), 1.10 * double(shortRun.r.peakKb));
}

}  // namespace
