// Every effect entry and every table command fed absurd values by a compiled script: table
// numbers, records, sizes, shifts, divisors and NaN floats out of range, characters with
// absurd rectangles, scales and blends. The game must run to its last pass and end cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }
// A 32-bit pattern as the script's signed integer.
std::string word(int64_t v) { return num(int32_t(uint32_t(v))); }

// Values that break naive arithmetic: the extremes, powers of two at shift and size limits,
// surface numbers at the ends of the slot range, and float bit patterns (NaN, infinities).
const int64_t kValues[] = {0,
                           1,
                           -1,
                           2,
                           5,
                           31,
                           32,
                           33,
                           255,
                           256,
                           65535,
                           65536,
                           1007,
                           1008,
                           1001,
                           2147483647,
                           -2147483647 - 1,
                           0x40000000,
                           -65536,
                           0x7FC00000,
                           0x7F800000,
                           0xFF800000,
                           0x7F7FFFFF,
                           0x4F000000,
                           24,
                           -32768,
                           16384,
                           8};
constexpr size_t kCount = sizeof(kValues) / sizeof(kValues[0]);

std::string tables() {
    std::string s;
    // Tables of every kind in slots 0 to 7, some tiny so that records overrun them.
    s += "PalAlloc 0, 7\nPalAlloc 1, 66\nPDiv16Alloc 2, 3, 2\nRstExAlloc 3, 3\nAxisMapCtrl 0, 4, 3, 3, 1, 0\n"
         "PrmMapCtrl 0, 5, 1, 1, 1, 0\nLTblAlloc 6, 2\nPalAlloc 7, 1\n";
    for (int i = 0; i < 66; ++i) s += "PalSet 1, " + num(i) + ", " + word(kValues[(i * 7) % kCount]) + ", 0, 0\n";
    for (int i = 0; i < 7; ++i) s += "PalSet 0, " + num(i) + ", " + word(kValues[(i * 5 + 3) % kCount]) + ", 0, 0\n";
    // Sizes that are negative, overflow or pass the bound; bad table numbers.
    for (const char* bad : {"PalAlloc 8, -1",
                            "PalAlloc 8, 2147483647",
                            "PalAlloc 8, 1073741824",
                            "PalAlloc 32, 4",
                            "PalAlloc -1, 4",
                            "LTblAlloc 8, 134217728",
                            "LTblAlloc 8, -5",
                            "PDiv16Alloc 8, 65535, 65535",
                            "PDiv16Alloc 8, -1, -1",
                            "RstExAlloc 8, 2147483647",
                            "RstExAlloc 8, -3, 0",
                            "RstExAlloc 3, 3, 0",
                            "PrmMapCtrl 0, 8, 30, 0, 0, 1",
                            "PrmMapCtrl 0, 8, -1, 2, 2, 1",
                            "PrmMapCtrl 0, 8, 8, 8, 9, 1",
                            "PrmMapCtrl 0, 8, 32, 32, 32, 1",
                            "PrmMapCtrl 7, 8, 1, 1, 1, 1",
                            "PrmMapCtrl 255, 40, 0, 0, 0, 0",
                            "AxisMapCtrl 0, 8, 65535, 65535, 65535, 65535",
                            "AxisMapCtrl 0, 8, -1, -1, -1, -1",
                            "AxisMapCtrl 1, 8, 100, 0, 10, 10",
                            "AxisMapCtrl 16, 8, 10, 10, 0, 0",
                            "AxisMapCtrl 16, 8, 10, 10, 2147483647, 2147483647",
                            "PalLoad 8, \"../../etc/passwd\", 70",
                            "LTblLoad 8, \"nothing here\", 71",
                            "PalFree 40",
                            "LTblFree -1",
                            "PDiv16Free 99",
                            "RstExFree 32"})
        s += std::string(bad) + "\n";
    // Reads and writes at absurd indices and variable numbers.
    for (int t : {-1, 0, 1, 2, 3, 4, 5, 6, 31, 32}) {
        const std::string n = num(t);
        s += "PalGet " + n + ", -5, 100, 4990\nPalGet " + n + ", 2147483647, 2147483647, -3\nPalSet " + n +
             ", 2147483647, 1, 1, 255\nPalSet " + n + ", -1, 1, 2, -7\nPalSetGroup " + n +
             ", 0, 0, 0, 0xFFFFFF, 3, 1000\nLTblSet " + n + ", 1, 4995\nLTblSet " + n + ", -1, 0\nLTblSet2 " + n +
             ", -2147483648, 2147483647, 9, 1\nLTblSet2 " + n + ", 0, 100, -1, 1\nPDiv16Get " + n +
             ", 65535, -1, 4999, 5000\nPDiv16Set " + n + ", -1, 2147483647, 32, 2147483647, -2147483648, 1, 1\n" +
             "PDiv16Set " + n + ", 0, 0, 16, 0, 0, 16384, 2147483647\nRstExGet " + n +
             ", 2147483647, 4999, 5000, -1\nRstExSet " + n + ", -1, 1, 2, 3\nRstExSet " + n +
             ", 2, 4999, 4999, 70000\n";
        for (int mode : {0, 1, 16, 17, 18, 19, 20, 128, 99})
            for (size_t k = 0; k < 3; ++k) {
                s += "PDiv16Auto " + n + ", " + num(mode);
                for (size_t p = 0; p < 12; ++p) s += ", " + word(kValues[(p * 3 + k * 11 + size_t(mode)) % kCount]);
                s += "\n";
            }
        for (int64_t mode : std::initializer_list<int64_t>{0x10, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0xFF,
                                                           0x313233, 0x101010, 0x222120, -1})
            for (const char* range : {"0, 3", "2, 2", "3, 0", "-2147483648, 2147483647", "1, 2"})
                s += "RstExAuto " + n + ", " + num(mode) + ", " + range +
                     ", 2147483647, -2147483648, 0, 65536, 2147483647, -1\nRstExAuto " + n + ", " + num(mode) + ", " +
                     range + ", 0, 0, 0, 0, 0, 0\n";
    }
    for (int64_t mode :
         std::initializer_list<int64_t>{0,     1,     16,    0x100, 0x101, 0x102, 0x103, 0x110, 0x111, 0x112,
                                        0x113, 0x120, 0x121, 0x122, 0x123, 0x130, 0x131, 0x132, 0x133, 0x7FFFFFFF})
        for (const char* args : {"0, 0, 0, 0", "2147483647, -2147483648, 2147483647, -1", "5, 0, 5, 0", "3, 3, 1, 0"})
            s += "AxisMapCtrl " + num(mode) + ", 9, " + args + "\nAxisMapCtrl " + num(mode) + ", 4, " + args + "\n";
    // The axis map of slot 4 must be one again for the effects below.
    s += "AxisMapCtrl 0, 4, 3, 3, 1, 0\nPrmMapCtrl 0, 5, 1, 1, 1, 0\nPrmMapCtrl 0, 10, 0, 0, 0, 0\n";
    return s;
}

// Character n with effect e, its parameters from the value list at a shift, on a source that
// varies, with absurd rectangles, scales and blends on some.
std::string character(int n, int e, size_t shift) {
    const std::string c = num(n);
    const int64_t sources[] = {2, 6, 9, 500, 1001};
    std::string s = "CMake " + c + ", " + num(sources[size_t(n) % 5]) + ", ";
    switch (n % 4) {
        case 0: s += "0, 0, 64, 64, " + num(n * 7 % 800) + ", " + num(n * 13 % 600); break;
        case 1: s += "-100000, 5, 1000000, -3, 2147483647, -2147483648"; break;
        case 2: s += "10, 10, -20, -20, -40, 590"; break;
        default: s += "30, 30, 10, 10, 799, 599"; break;
    }
    s += ", 0, 10\nCExtDraw " + c + ", " + num(e) + "\n";
    for (int p = 0; p <= 18; ++p)
        s += "CExtPrm " + c + ", " + num(p) + ", " + word(kValues[(size_t(p) + shift) % kCount]) + "\n";
    // Table numbers that hold tables for the table effects in half the cases.
    if (n % 2 == 0) s += "CExtPrm " + c + ", 1, " + num(n % 11) + "\n";
    const int64_t alpha[] = {0, 255, -5, 1000, 128}, tone[] = {0, 255, 510, -100, 100000};
    s += "CAlphaM " + c + ", " + num(alpha[size_t(n) % 5]) + ", " + num(n % 5) + "\nCTone " + c + ", " +
         num(tone[size_t(n / 2) % 5]) + "\n";
    if (n % 3 == 0) s += "CCKey " + c + ", " + word(kValues[shift % kCount]) + "\n";
    if (n % 5 == 1) s += "CReduct " + c + ", " + word(kValues[(shift * 3) % kCount]) + "\n";
    if (n % 7 == 2) s += "CDrawMode " + c + ", 0x10002\n";
    return s + "CShow " + c + ", 1\n";
}

TEST(E2eAbsurd, EveryEffectAndTableCommandRunsToTheLastPass) {
    std::string script =
        ":start\nLoadPic 1 \"bg\"\nLoadPic 2 \"ball\"\nLoadPic 6 \"checker\"\nLoadPic 9 \"prmmap\"\n"
        "CMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n" +
        tables();
    int n = 10;
    for (int e = 0; e < 48; ++e)
        for (size_t set = 0; set < 3; ++set) script += character(n++, e, size_t(e) * 5 + set * 9);
    // Each pass moves every parameter of a few characters on by a large odd step.
    script +=
        "@60 = 0\n:frame\n@@0 = 10\n:move\nCExtPrm @@0, @60 % 19, 123456789, 16\n@@0 = @@0 + 7\n"
        "If @@0 < " +
        num(n) +
        " \"move\"\n"
        "PDiv16Auto 2, 128, @60 * 1000, 0 - @60, 1, 0, 0, 0, 65536, 0, 0, @60 * 99, 0, 0\n"
        "@60 = @60 + 1\nWait 1\nIf @60 < 8 \"frame\"\n@61 = 1\n:idle\nWait 1\nJump \"idle\"\n";
    testkit::TempDir dir;
    std::filesystem::copy(testkit::sourceDir() / "tests" / "data" / "chars" / "Graph", dir / "Graph",
                          std::filesystem::copy_options::recursive);
    testkit::writeFile(dir / "_system.gks", script);
    // Every line compiles: nothing is left out of the run.
    const auto compiled = testkit::run("'" + testkit::builtProgram("gsxc").string() + "' '" +
                                       (dir / "_system.gks").string() + "' -o '" + (dir / "check.gkx").string() + "'");
    ASSERT_EQ(compiled.status, 0) << compiled.output.substr(0, 2000);
    const auto r = testkit::play(dir.path(), {.frames = 12, .frame = true, .timeoutSeconds = 120});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 5000u * 4);
    const std::vector<int32_t>& v = r.vars;
    EXPECT_EQ(v[60], 8);  // every pass ran
    EXPECT_EQ(v[61], 1);
    EXPECT_EQ(v[70], 0);  // the palette that could not load
    EXPECT_EQ(v[71], 0);
    EXPECT_FALSE(r.png.empty());
}

}  // namespace
