#include "golden.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>

#include "testkit/game_run.h"

namespace fs = std::filesystem;

namespace e2echars {

namespace {

const fs::path kData = testkit::sourceDir() / "tests" / "data" / "chars";

}  // namespace

void expectGolden(const std::string& name, const std::string& script, int frames) {
    testkit::Game g;
    fs::copy(kData / "Graph", g.dir / "Graph", fs::copy_options::recursive);
    g.file("_system.gks", script);
    const auto r = g.play({.frames = frames, .vars = false, .frame = true});
    ASSERT_EQ(r.status, 0) << name << ": " << r.output;
    const fs::path golden = kData / (name + ".png");
    if (std::getenv("GSX_UPDATE_GOLDEN")) {
        testkit::writeFile(golden, r.png);
        return;
    }
    const testkit::Frame& got = r.frame;
    const testkit::Frame want = testkit::readFrame(golden);
    ASSERT_TRUE(got) << name;
    ASSERT_TRUE(want) << name << ": no golden";
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int32_t firstX = -1, firstY = -1;
    const int32_t differ = got.differences(want, &firstX, &firstY);
    EXPECT_EQ(differ, 0) << name << ": first differing pixel at " << firstX << "," << firstY;
}

std::string floatBits(float f) { return std::to_string(std::bit_cast<int32_t>(f)); }

}  // namespace e2echars
