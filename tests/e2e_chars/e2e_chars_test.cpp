// Characters on screen through the runtime binary: scripts load pictures, make and animate
// characters, and the last presented frame is compared pixel for pixel with a golden PNG.
#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "testkit/idle_loop.h"

namespace {

using e2echars::expectGolden;

const std::string kPictures =
    "LoadPic 1 \"bg\"\nLoadPic 2 \"ball\"\nLoadPic 3 \"box\"\nLoadPic 4 \"strip\"\n"
    "CMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n";
using testkit::kIdle;

std::string ball(int n, int x, int y, int order = 0) {
    const std::string s = std::to_string(n);
    return "CMake " + s + ", 2, 0, 0, 64, 64, " + std::to_string(x) + ", " + std::to_string(y) + ", 0, " +
           std::to_string(order) + "\nCDrawMode " + s + ", 0x10001\nCShow " + s + ", 1\n";
}
std::string box(int n, int x, int y, int order = 0) {
    const std::string s = std::to_string(n);
    return "CMake " + s + ", 3, 0, 0, 48, 48, " + std::to_string(x) + ", " + std::to_string(y) + ", 0, " +
           std::to_string(order) + "\nCShow " + s + ", 1\n";
}

TEST(E2eChars, DrawModesScalingMirroringAndOrder) {
    const std::string script =
        ":start\n" + kPictures +
        // Plain copy (the alpha byte ignored), per-pixel alpha, colour key, blend, add, subtract.
        "CMake 1, 2, 0, 0, 64, 64, 40, 40, 0, 0\nCShow 1, 1\n" + ball(2, 140, 40) + box(3, 240, 48) +
        "CCKey 3, 0xFFFF00FF\n" + box(4, 340, 48) + "CAlpha 4, 128\n" + ball(5, 440, 40) + "CAlphaM 5, 200, 2\n" +
        ball(6, 540, 40) + "CAlphaM 6, 200, 3\n" +
        // Tone toward black, toward white, toward a colour.
        ball(7, 640, 40) + "CTone 7, 100\n" + ball(8, 40, 160) + "CTone 8, 400\n" + ball(9, 140, 160) +
        "CToneC 9, 0x00FF00, 96\n" +
        // Scaled, mirrored about a centre hot spot, half size and upside down, with a key.
        ball(10, 240, 160) + "CReduct 10, 131072\n" + ball(11, 420, 200) + "CSrcC 11, 0, 0, 64, 64, 32, 32\n" +
        "CReductXY 11, -65536, 65536\n" + box(12, 520, 160) + "CCKey 12, 0xFFFF00FF\nCReductXY 12, 32768, -32768\n" +
        // Draw order: keys 3, 1, 2 over each other; then a clipped ball.
        box(13, 40, 300, 3) + box(14, 60, 320, 1) + box(15, 80, 340, 2) + ball(16, 200, 300) +
        "CClip 16, 200, 300, 232, 364\n" +
        // A cell of the strip, and the same character drawn onto another surface first.
        "CMake 17, 4, 64, 0, 32, 32, 300, 320, 0, 0\nCShow 17, 1\n" + kIdle;
    expectGolden("modes", script, 3);
}

TEST(E2eChars, TasksMoveAndAnimateCharactersOverFramesWithShake) {
    const std::string script =
        ":start\n" + kPictures + ball(1, 0, 100, 2) + "CAnime 1, \"mover\"\n" +
        "CellTSet 4, \"cells\"\nCMake 2, 4\nCCell 2, 0\nCShow 2, 1\nCPos 2, 400, 300\nCReduct 2, 196608\nCAnime 2, \"cycler\"\n" +
        box(3, 600, 400, 1) + "CAnime 3, \"fader\"\n" + "ScreenPos 12, -7\n" + kIdle +
        ":mover\nCPosM 1, 0x30, 3, 2\nWait 1\nJump \"mover\"\n"
        ":cycler\nCCellA 2, 1, 2\nCCellA 2, 2, 2\nCCellA 2, 3, 2\nCCellA 2, 0, 2\nJump \"cycler\"\n"
        ":fader\n@@0 = 255\n:fade\nCAlpha 3, @@0\n@@0 = @@0 - 10\nWait 1\nIf @@0 > 60 \"fade\"\nCAStop 3, 1\n"
        ":cells\nCellI 0, 0, 32, 32, 16, 16\nCellI 32, 0, 32, 32, 16, 16\nCellI 64, 0, 32, 32, 16, 16\n"
        "CellI 96, 0, 32, 32, 16, 16\nCellI 0, 0, 0, 0, 0, 0\n";
    expectGolden("motion", script, 24);
}

TEST(E2eChars, GroupsDecideWhatIsRedrawn) {
    // 2 and 3 share group 1 with the background; 4 is in group 2 only, so when 2 moves over
    // it, 4 is not redrawn and the background covers it where 2 was.
    const std::string script = ":start\n" + kPictures + "CGroup 0, 1, 1\n" + box(2, 100, 100, 1) + "CGroup 2, 1, 1\n" +
                               box(3, 300, 100, 1) + "CGroup 3, 1, 1\n" + box(4, 120, 120, 2) +
                               "CGroup 4, 2, 2\nWait 70\nCPos 2, 140, 110\n" + kIdle;
    expectGolden("groups", script, 14);
}

TEST(E2eChars, EffectKernelsAnimatedOverFrames) {
    // Grid warp (21), raster table (22), blur (23) and number display (29), animated by a loop
    // that rebuilds the grid, moves the raster's first entry and changes strengths and values.
    const std::string script =
        ":start\n" + kPictures +
        "LoadPic 5 \"digits\"\nLoadPic 6 \"checker\"\n"
        // A checker board through a 17 x 13-node grid turning in circles.
        "PDiv16Alloc 2, 17, 13\nCMake 1, 6, 0, 0, 256, 192, 40, 40, 0, 0\nCExtDraw 1, 21\n"
        "CExtPrm 1, 1, 2\nCExtPrm 1, 4, 16\nCExtPrm 1, 5, 12\nCShow 1, 1\n"
        // A raster table of 220 rows: sine shifts, a few rows moved up and down, every fifth band left out.
        "RstExAlloc 3, 220\nRstExAuto 3, 0x22, 0, 220, 12, 0, 1500\nRstExAuto 3, 0x2200, 0, 220, 3, 0, 4000\n"
        "@@3 = 4\n:bands\nRstExAuto 3, 0x100000, @@3 * 6, @@3 * 6 + 6, 1, 1\n@@3 = @@3 + 5\nIf @@3 < 37 \"bands\"\n"
        "CMake 2, 6, 20, 20, 200, 150, 340, 40, 0, 0\nCExtDraw 2, 22\nCExtPrm 2, 1, 3\nCShow 2, 1\n"
        // Blurs: both ways, one way with a key that is not applied, one way the other way blended and toned.
        "CMake 3, 2, 0, 0, 64, 64, 580, 40, 0, 0\nCDrawMode 3, 0x10001\nCExtDraw 3, 23\nCExtPrm 3, 3, 1900\nCShow 3, 1\n"
        "CMake 4, 3, 0, 0, 48, 48, 680, 48, 0, 0\nCCKey 4, 0xFFFF00FF\nCExtDraw 4, 23\nCExtPrm 4, 2, 2000\nCShow 4, 1\n"
        "CMake 5, 1, 0, 300, 200, 100, 580, 140, 0, 0\nCAlphaM 5, 160, 1\nCTone 5, 150\nCExtDraw 5, 23\n"
        "CExtPrm 5, 3, 1990\nCShow 5, 1\n"
        // Numbers: right aligned with a plus sign at the left of a dotted field; centred with an odd
        // spacing; scaled by 1.5 and left aligned.
        "CMake 6, 5, 0, 0, 16, 24, 500, 300, 0, 0\nCDrawMode 6, 0x10001\nCExtDraw 6, 29\n"
        "CExtPrm 6, 1, 8\nCExtPrm 6, 2, 1\nCExtPrm 6, 3, 1\nCExtPrm 6, 5, 12\nCExtPrm 6, 6, 18\n"
        "CExtPrm 6, 8, -1\nCExtPrm 6, 9, -1\nCExtPrm 6, 10, -1\nCExtPrm 6, 11, -1\nCShow 6, 1\n"
        "CMake 7, 5, 0, 0, 16, 24, 400, 360, 0, 0\nCDrawMode 7, 0x10001\nCExtDraw 7, 29\n"
        "CExtPrm 7, 1, 12\nCExtPrm 7, 4, 1\nCExtPrm 7, 5, -1\nCExtPrm 7, 6, 17\nCExtPrm 7, 7, -2147483648\n"
        "CExtPrm 7, 8, -1\nCExtPrm 7, 9, -1\nCExtPrm 7, 10, -1\nCExtPrm 7, 11, -1\nCShow 7, 1\n"
        "CMake 8, 5, 0, 0, 16, 24, 300, 420, 0, 0\nCDrawMode 8, 0x10001\nCReduct 8, 98304\nCExtDraw 8, 29\n"
        "CExtPrm 8, 1, 6\nCExtPrm 8, 4, -1\nCExtPrm 8, 5, -1\nCExtPrm 8, 6, 20\nCExtPrm 8, 8, 10\n"
        "CExtPrm 8, 9, -1\nCExtPrm 8, 10, 11\nCExtPrm 8, 11, -1\nCShow 8, 1\n"
        "@@0 = 0\n:frame\nPDiv16Auto 2, 0, 0, 0, @@0 * 4000, 7, 5000, 7000, 0, 0\n"
        "CExtPrm 2, 2, @@0 * 7\nCExtPrm 3, 2, 1200 + @@0 * 150\nCExtPrm 6, 7, @@0 * 1234 - 3000\n"
        "CExtPrm 8, 7, @@0 * 37\n"
        "@@0 = @@0 + 1\nWait 1\nIf @@0 < 6 \"frame\"\n" +
        kIdle;
    expectGolden("effects", script, 5);
}

TEST(E2eChars, FillWaveMaskAndRotationEffects) {
    // Fills in the four alpha modes; a checker board waving; the mask, band and offset mask over
    // a radial gradient; balls turned at several angles, one of them scaled and animated.
    std::string script = ":start\n" + kPictures + "LoadPic 6 \"checker\"\nLoadPic 7 \"mask\"\n";
    const char* modes[4] = {"", "CAlphaM %d, 128, 1\n", "CAlphaM %d, 200, 2\n", "CAlphaM %d, 200, 3\n"};
    for (int m = 0; m < 4; ++m) {
        const std::string n = std::to_string(1 + m);
        std::string am = modes[m];
        if (const auto at = am.find("%d"); at != std::string::npos) am.replace(at, 2, n);
        script += "CMake " + n + ", 3, 0, 0, 48, 48, " + std::to_string(20 + m * 70) + ", 20, 0, 0\n" + am +
                  "CExtDraw " + n + ", 0\nCExtPrm " + n + ", 1, 0xA0FF6020\nCShow " + n + ", 1\n";
    }
    script +=
        "CMake 5, 6, 0, 0, 256, 192, 20, 100, 0, 0\nCExtDraw 5, 1\nCExtPrm 5, 1, 12\nCExtPrm 5, 3, 2000\n"
        "CExtPrm 5, 4, 4\nCExtPrm 5, 6, 3000\nCShow 5, 1\n"
        "CMake 6, 6, 0, 0, 128, 128, 320, 100, 0, 0\nCExtDraw 6, 2\nCExtPrm 6, 0, 7\nCExtPrm 6, 3, 1\nCShow 6, 1\n"
        "CMake 7, 6, 0, 0, 128, 128, 470, 100, 0, 0\nCExtDraw 7, 34\nCExtPrm 7, 0, 7\nCExtPrm 7, 3, 1\n"
        "CExtPrm 7, 5, 64\nCExtPrm 7, 6, 128\nCExtPrm 7, 7, 256\nCShow 7, 1\n"
        "CMake 8, 6, 0, 0, 128, 128, 620, 100, 0, 0\nCExtDraw 8, 35\nCExtPrm 8, 0, 7\nCExtPrm 8, 1, 1\n"
        "CExtPrm 8, 2, 1\nCExtPrm 8, 3, 1\nCExtPrm 8, 4, -200\nCExtPrm 8, 5, 32\nCExtPrm 8, 6, 32\nCShow 8, 1\n";
    const int angles[4] = {0, 8192, 16384, 40000};
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(9 + k);
        script += "CMake " + n + ", 2, 0, 0, 64, 64, " + std::to_string(40 + k * 110) + ", 360, 0, 0\nCExtDraw " + n +
                  ", 3\nCExtPrm " + n + ", 1, " + std::to_string(angles[k]) + "\nCExtPrm " + n + ", 2, 32\nCExtPrm " +
                  n + ", 3, 32\nCShow " + n + ", 1\n";
    }
    script +=
        "CMake 13, 3, 0, 0, 48, 48, 520, 360, 0, 0\nCReduct 13, 131072\nCExtDraw 13, 3\nCExtPrm 13, 2, 8\n"
        "CExtPrm 13, 3, 8\nCShow 13, 1\n"
        "@@0 = 0\n:frame\nCExtPrm 5, 2, @@0 * 3000\nCExtPrm 13, 1, @@0 * 2500\n"
        "@@0 = @@0 + 1\nWait 1\nIf @@0 < 6 \"frame\"\n" +
        kIdle;
    expectGolden("fill_mask_rotate", script, 5);
}

}  // namespace
