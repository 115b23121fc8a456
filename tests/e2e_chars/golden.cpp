/*
 * Plays a script over a fresh copy of the character pictures and hands the last frame to the
 * shared golden comparison; a run that ends with an error stops before comparing.
 */
#include "golden.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>

#include "testkit/game_run.h"
#include "testkit/golden.h"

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
    testkit::expectGolden(r.frame, r.png, kData / (name + ".png"), name);
}

// 1.0f gives "1065353216"; a set sign bit makes the number negative.
std::string floatBits(float f) { return std::to_string(std::bit_cast<int32_t>(f)); }

}  // namespace e2echars
