// The effects that draw from data tables, through the runtime binary: lines and polylines,
// instances, half size, palette lookup, mosaics and the parameter map, each built by the
// script with the table commands (records written with PalSet, floats as their bit patterns)
// and compared with a golden frame.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "golden.h"
#include "testkit/idle_loop.h"

namespace {

using e2echars::expectGolden;
using e2echars::floatBits;

const std::string kPictures =
    "LoadPic 1 \"bg\"\nLoadPic 2 \"ball\"\nLoadPic 3 \"box\"\nLoadPic 6 \"checker\"\nLoadPic 7 \"mask\"\n"
    "LoadPic 9 \"prmmap\"\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n";
using testkit::kIdle;

// Colours and other 32-bit patterns as the script's signed integers.
std::string num(int64_t v) { return std::to_string(int32_t(uint32_t(v))); }

// Character n with effect fx and parameters p1, p2, ... (p0 when given first as fxSurf).
std::string effect(int n, const std::string& make, int fx, std::initializer_list<int64_t> p, int64_t fxSurf = -1) {
    std::string s = "CMake " + num(n) + ", " + make + "\nCExtDraw " + num(n) + ", " + num(fx) + "\n";
    if (fxSurf >= 0) s += "CExtPrm " + num(n) + ", 0, " + num(fxSurf) + "\n";
    int k = 1;
    for (int64_t v : p) s += "CExtPrm " + num(n) + ", " + num(k++) + ", " + num(v) + "\n";
    return s;
}
std::string show(int n) { return "CShow " + num(n) + ", 1\n"; }

// Table t's entries from `from` on, one PalSet each.
std::string records(int t, int from, const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += "PalSet " + num(t) + ", " + num(from++) + ", " + w + ", 0, 0\n";
    return s;
}

TEST(E2eTableEffects, LinesAndPolylines) {
    // Lines: thin, thick with extensions, blended, added, subtracted (full strength whatever the
    // alpha), toned toward white (its one-pixel margin lightens too); the last grows frame by frame.
    const std::string dot = "2, 0, 0, 1, 1, 0, 0, 0, 10";
    std::string script =
        ":start\n" + kPictures + effect(1, dot, 6, {int64_t(0xFFFFFFFF), 40, 40, 240, 40, 1}) + show(1) +
        effect(2, dot, 6, {int64_t(0xFFE03020), 40, 70, 240, 95, 4}) + show(2) +
        effect(3, dot, 6, {int64_t(0xFFFFE000), 60, 130, 200, 260, 12, 10, -20}) + "CAlphaM 3, 128, 1\n" + show(3) +
        effect(4, dot, 6, {int64_t(0xFF3060FF), 260, 40, 300, 260, 8}) + "CAlphaM 4, 200, 2\n" + show(4) +
        effect(5, dot, 6, {int64_t(0xFFFFFFFF), 330, 40, 460, 200, 6}) + "CAlphaM 5, 30, 3\n" + show(5) +
        effect(6, dot, 6, {int64_t(0xFF00A000), 330, 230, 460, 260, 5}) + "CTone 6, 400\n" + show(6) +
        effect(7, dot, 6, {int64_t(0xFF20FFFF), 40, 300, 60, 560, 3}) + show(7);
    // A five-pointed star through table 4: a skipped record joins across, the closing point
    // ends the line (the record after it is not drawn); plain, then turned a quarter, scaled
    // by 1.5 and blended.
    const double pts[5][2] = {{0, -60}, {35, 49}, {-57, -19}, {57, -19}, {-35, 49}};
    auto pt = [&](int flags, int i) {
        return std::vector<std::string>{num(flags), floatBits(float(pts[i][0])), floatBits(float(pts[i][1])), "0", "0",
                                        "0"};
    };
    script += "PalAlloc 4, 48\n" + records(4, 0, pt(0, 0)) + records(4, 6, pt(0, 1)) +
              records(4, 12, {num(-1), floatBits(300.0f), floatBits(300.0f), "0", "0", "0"}) +
              records(4, 18, pt(0, 2)) + records(4, 24, pt(0, 3)) + records(4, 30, pt(0, 4)) +
              records(4, 36, pt(1, 0)) + records(4, 42, pt(0, 3)) +
              effect(10, "2, 0, 0, 1, 1, 560, 130, 0, 10", 7, {4, 0, 8, 0, int64_t(0xFFFFFF40), 3}) + show(10) +
              effect(11, "2, 0, 0, 1, 1, 620, 420, 0, 10", 7, {4, 0, 8, 16384, int64_t(0xFF40FFFF), 6, 1, 1}) +
              "CReduct 11, 98304\nCAlphaM 11, 160, 1\n" + show(11) +
              "@@0 = 0\n:frame\nCExtPrm 7, 4, 300 + @@0 * 30\nCExtPrm 10, 4, @@0 * 1000\n"
              "@@0 = @@0 + 1\nWait 1\nIf @@0 < 4 \"frame\"\n" +
              kIdle;
    expectGolden("lines", script, 5);
}

TEST(E2eTableEffects, InstancesHalfSizeAndPalette) {
    // Six instance records of the ball: plain, enlarged, squashed, skipped, mirrored by a
    // negative scale (not drawn) and a hair over 1.0 (the scaled kernel).
    auto inst = [](int flag, float x, float y, float sx, float sy) {
        return std::vector<std::string>{num(flag),     floatBits(x), floatBits(y), "0", "0", floatBits(sx),
                                        floatBits(sy), floatBits(1), "0",          "0", "0"};
    };
    std::string script = ":start\n" + kPictures + "PalAlloc 5, 66\n" + records(5, 0, inst(0, 20, 20, 1, 1)) +
                         records(5, 11, inst(0, 100, 20, 1.5f, 1.5f)) + records(5, 22, inst(0, 210, 20, 0.5f, 2)) +
                         records(5, 33, inst(-1, 260, 20, 1, 1)) + records(5, 44, inst(0, 400, 20, -1, 1)) +
                         records(5, 55, inst(0, 300, 20.75f, 1.0000001f, 1)) +
                         effect(1, "2, 0, 0, 64, 64, 0, 0, 0, 10", 15, {5, 0, 6}) + "CDrawMode 1, 0x10001\n" + show(1) +
                         // Half size: the checker board, and the box with its magenta key.
                         effect(2, "6, 0, 0, 256, 192, 420, 20, 0, 10", 17, {}) + show(2) +
                         effect(3, "3, 0, 0, 48, 48, 580, 20, 0, 10", 17, {}) + "CCKey 3, 0xFFFF00FF\n" + show(3);
    // A heat palette of 256 colours: the radial mask's blue byte through it; the ball's green
    // byte through the first 200 from 40 on, the darkest (entry 0) keyed out; the checker's
    // red byte blended at half strength.
    script +=
        "PalAlloc 8, 256\n@@0 = 0\n:pal\nPalSet 8, @@0, 0xFF000000 + @@0 * 0x10000 + (@@0 * @@0 / 255) * 0x100 + "
        "(255 - @@0) / 2, 0, 0\n@@0 = @@0 + 1\nIf @@0 < 256 \"pal\"\n" +
        effect(4, "7, 0, 0, 128, 128, 20, 200, 0, 10", 19, {8, 256, 0xFF, 0, 0}) + show(4) +
        effect(5, "2, 0, 0, 64, 64, 180, 230, 0, 10", 19, {8, 200, 0xFF00, 8, -40}) + "CCKey 5, 0xFF00007F\n" +
        show(5) + effect(6, "6, 0, 0, 256, 192, 280, 200, 0, 10", 19, {8, 256, 0xFF0000, 16, 0}) +
        "CAlphaM 6, 128, 1\n" + show(6) + kIdle;
    expectGolden("instances_half_palette", script, 3);
}

TEST(E2eTableEffects, MosaicsAndParameterMap) {
    // Mosaics, one sample per cell (so no random pick shows): the checker board in 8 x 8 cells;
    // in 12 x 6 cells sampled from an offset area with a step as large as the area; the page
    // under the ball's shape (the ball as key surface, its clear pixels as key, the border
    // cells left out) pixelated over the noisy code picture.
    std::string script =
        ":start\n" + kPictures +
        effect(1, "6, 0, 0, 256, 192, 20, 20, 0, 10", 20, {0, 0, 8, 8, 1, 0, 0, 0, 1, 1, 1, 1}, 6) + show(1) +
        effect(2, "6, 0, 0, 256, 192, 300, 20, 0, 10", 20, {3, 2, 12, 6, 1, 0, -3, -2, 6, 6, 6, 6}, 6) + show(2) +
        "CMake 3, 9, 0, 0, 128, 128, 620, 20, 0, 10\n" + show(3) +
        effect(4, "2, 0, 0, 64, 64, 652, 52, 0, 20", 20, {0, 0, 6, 6, 0, 0, 0, 0, 1, 1, 1, 1}, 1001) + "CCKey 4, 0\n" +
        show(4);
    // The parameter map: 2 bits of scatter (red), 16 directions (green), 8 rings (blue); the
    // checker board scattered outward and fading toward the edge; again with the rings moved
    // out by 64 and added; the map rebuilt every frame with a growing divisor.
    script += "PrmMapCtrl 0, 8, 2, 4, 3, 1\n" +
              effect(5, "6, 0, 0, 128, 128, 60, 300, 0, 10", 18, {8, 3, 4, 2, 0, 0, 0}, 9) + show(5) +
              effect(6, "6, 0, 0, 128, 128, 300, 300, 0, 10", 18, {8, 3, 4, 2, 64, 0, 0}, 9) + "CAlphaM 6, 200, 2\n" +
              show(6) + "PrmMapCtrl 0, 10, 2, 4, 3, 4\n" +
              effect(7, "6, 0, 0, 128, 128, 560, 300, 0, 10", 18, {10, 3, 4, 2, 0, 0, 0}, 9) + show(7) +
              "@@0 = 4\n:frame\nPrmMapCtrl 0, 10, 2, 4, 3, @@0\n@@0 = @@0 - 1\nWait 1\nIf @@0 > 1 \"frame\"\n" + kIdle;
    expectGolden("mosaic_prmmap", script, 5);
}

}  // namespace
