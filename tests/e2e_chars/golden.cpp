#include "golden.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace e2echars {

namespace {

const fs::path kData = testkit::sourceDir() / "tests" / "data" / "chars";

std::unique_ptr<SurfRec> decode(const fs::path& p) {
    const std::string bytes = testkit::readFile(p);
    std::unique_ptr<SurfRec> rec;
    if (DXGLdecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0, rec) != 1) return nullptr;
    return rec;
}

}  // namespace

void expectGolden(const std::string& name, const std::string& script, int frames) {
    testkit::TempDir dir;
    fs::copy(kData / "Graph", dir / "Graph", fs::copy_options::recursive);
    testkit::writeFile(dir / "_system.gks", script);
    const auto shot = dir / "frame.png";
    const auto r =
        testkit::run("'" + testkit::builtProgram("gsx").string() + "' '" + dir.path().string() +
                         "' --headless --frames " + std::to_string(frames) + " --dump-frame '" + shot.string() + "'",
                     60);
    ASSERT_EQ(r.status, 0) << name << ": " << r.output;
    const fs::path golden = kData / (name + ".png");
    if (std::getenv("GSX_UPDATE_GOLDEN")) {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        return;
    }
    const auto got = decode(shot), want = decode(golden);
    ASSERT_TRUE(got) << name;
    ASSERT_TRUE(want) << name << ": no golden";
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    int32_t differ = 0, firstX = -1, firstY = -1;
    for (int32_t y = 0; y < got->height; ++y)
        for (int32_t x = 0; x < got->width; ++x)
            if (std::memcmp(got->pixels + y * got->pitch + x * 4, want->pixels + y * want->pitch + x * 4, 3) != 0) {
                if (differ++ == 0) firstX = x, firstY = y;
            }
    EXPECT_EQ(differ, 0) << name << ": first differing pixel at " << firstX << "," << firstY;
}

std::string floatBits(float f) { return std::to_string(std::bit_cast<int32_t>(f)); }

}  // namespace e2echars
