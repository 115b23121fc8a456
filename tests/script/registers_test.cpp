// The register commands' operations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "script/registers.h"
#include "script/variables.h"
#include "testkit/testkit.h"
#include "script/script_state.h"

namespace {

// Checks the register operations through tables of inputs and expected results, then through the
// script variables they read and write. Floats travel as raw bits in 32-bit integers, which the
// two helpers convert. The later tests share gScript.vars and clear it first, since text read back
// from it relies on zeroed cells.
int32_t f2i(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}
float i2f(int32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

TEST(Registers, FormatNumber) {
    // A negative width pads with zeros, a positive one with spaces, and 0 leaves the length free.
    // Digits beyond the width are lost from the left, so 12345 at width 3 gives 345.
    struct Case {
        int32_t full, width, radix, sign, value;
        std::string text;
    } cases[] = {
        {0, -5, 10, 1, -42, "67254"},  // zero padding converts as unsigned, keeps the last five
        {0, 5, 10, 1, -42, "  -42"},
        {0, 0, 10, 1, -42, "-42"},
        {0, 0, 10, 0, -1, "4294967295"},
        {0, 0, 16, 1, -1, "FFFFFFFF"},
        {0, -4, 16, 0, 0xAB, "00AB"},
        {0, 3, 10, 0, 12345, "345"},
        {0, 0, 2, 0, 5, "101"},
        {1, 0, 10, 1, -42, "\x81\x7C\x82\x53\x82\x51"},
        {1, 3, 16, 0, 0xA, "\x81\x40\x81\x40\x82\x60"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(REGformatNumber(c.full, c.width, c.radix, c.sign, c.value), c.text) << c.value;
}

TEST(Registers, CutText) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xa0cd" would
    // be read as one number.
    const std::string s =
        "ab\x82\xa0"
        "cd\nline2\nthird";
    // The range is clipped, not shifted: start -3 with length 5 covers positions -3 to 1, leaving
    // "ab".
    struct Case {
        int32_t mode, start, length;
        size_t room;
        std::string out;
    } cases[] = {
        {0, 1, 2, 100, "b\x82"},  // bytes, even half a character
        {1, 1, 2, 100, "b"},      // whole characters only
        {2, 2, 2, 100, "\x82\xa0"},
        {256, 2, 2, 100,
         "\x82\xa0"
         "c"},
        {512, 1, 1, 100, "line2"},
        {512, 0, 2, 100,
         "ab\x82\xa0"
         "cdline2"},
        {256, 0, 100, 3, "abc"},  // a character that does not fit is skipped
        {7, 0, 5, 100, ""},
        {0, -3, 5, 100, "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(REGcutText(s, c.mode, c.start, c.length, c.room), c.out) << c.mode << " " << c.start;
}

TEST(Registers, Calc) {
    struct Case {
        uint32_t flags;
        int32_t d, s, result;
    } cases[] = {
        {0, 5, 7, 7},
        {16, INT_MAX, 1, INT_MIN},
        {19, 7, 0, 0},
        {19, INT_MIN, -1, INT_MIN},
        {20, -7, 2, -1},
        {35, -2, 2, 0x7FFFFFFF},
        {128, 3, -7, -1},
        {128, 3, 0, 0},
        {2, 0xFF, 0x0F, 0xF0},
        {99, 5, 7, 5},
        // float source into an integer target: computed in floating point, truncated
        {16 | 0x100000, 1, f2i(2.75f), 3},
        {0 | 0x100000, 1, f2i(-2.75f), -2},
        {20 | 0x100000, 7, f2i(2.9f), 1},  // remainder works on truncated values
    };
    for (const auto& c : cases) {
        // REGcalc changes its target in place, so each case works on a copy.
        int32_t d = c.d;
        REGcalc(c.flags, d, c.s);
        EXPECT_EQ(d, c.result) << std::hex << c.flags;
    }
    int32_t d = f2i(1.5f);
    // Here the target holds float bits and the source is a plain integer: 1.5 * 3 = 4.5.
    REGcalc(18 | 0x10000000, d, 3);
    EXPECT_EQ(i2f(d), 4.5f);
    d = f2i(1.5f);
    REGcalc(19 | 0x10000000, d, 0);
    EXPECT_EQ(i2f(d), 0.0f);
}

TEST(Registers, CopyFillAndLength) {
    gScript.vars.fill(0);
    SCRsetVar(10, 9);
    REGcopy(11, 10, 5);  // dst = src + 1 repeats src through the range
    for (int i = 10; i <= 15; ++i) EXPECT_EQ(SCRgetVar(i), 9);
    // Ten cells are asked for but only two remain before the table's end; the fill must stop
    // there.
    REGfill(kVarCount - 2, 10, 4);
    EXPECT_EQ(SCRgetVar(kVarCount - 1), 4);
    REGfill(20, 0, 4);
    EXPECT_EQ(SCRgetVar(20), 0);
    // One variable holds four bytes: three characters and the terminator.
    SCRstoreText(30, 1, "abcdef");
    EXPECT_EQ(SCRvarString(30), "abc");
    // The two-byte character would leave no room for the terminator, so it is dropped whole.
    SCRstoreText(30, 1, "ab\x82\xa0");
    EXPECT_EQ(SCRvarString(30), "ab");
    SCRstoreText(40, 4, "hello");
    REGstrLen(50, 40);
    EXPECT_EQ(SCRgetVar(50), 5);
    // A target or source outside the table leaves the earlier 5 untouched.
    REGstrLen(kVarCount, 40);
    REGstrLen(50, -1);
    EXPECT_EQ(SCRgetVar(50), 5);
}

TEST(Registers, LoadDataFile) {
    testkit::TempDir game;
    ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
    FPKresetFileCache();
    testkit::writeFile(game / "Dat" / "ten.bin", "0123456789");
    gScript.vars.fill(0);
    // Four bytes fill variable 100 completely, so the string ends only because variable 101 is
    // zero.
    EXPECT_EQ(SCRloadDataFile(100, 4, "ten.bin", 0), 4);
    EXPECT_EQ(SCRvarString(100), "0123");
    // Length 0 reads to the end of the file; from offset 7 that leaves three bytes.
    EXPECT_EQ(SCRloadDataFile(200, 0, "ten.bin", 0), 10);
    EXPECT_EQ(SCRvarString(200), "0123456789");
    EXPECT_EQ(SCRloadDataFile(300, 0, "ten.bin", 7), 3);
    EXPECT_EQ(SCRvarString(300), "789");
    EXPECT_EQ(SCRloadDataFile(kVarCount - 1, 0, "ten.bin", 0), 4);  // cut at the table's end
    EXPECT_EQ(SCRloadDataFile(0, 0, "missing.bin", 0), 0);
}

}  // namespace
