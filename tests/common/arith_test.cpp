/*
 * Pins down integer results on inputs where plain C++ division, sums or shifts are undefined, and
 * checks that CP932 scans, cuts and comparisons treat a double-byte character as one unit.
 */
#include <climits>

#include <gtest/gtest.h>

#include "common/arith.h"
#include "common/cp932.h"

namespace {

TEST(Arith, DivisionNeverTraps) {
    struct Case {
        int32_t a, b, q, r;
    } cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1},           {7, -2, -3, 1},           {-7, -2, 3, -1},
        {5, 0, 0, 0}, {INT_MIN, -1, INT_MIN, 0}, {INT_MIN, 1, INT_MIN, 0}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gsx::safeDiv(c.a, c.b), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(gsx::safeRem(c.a, c.b), c.r) << c.a << "%" << c.b;
    }
    // Sums and products keep their low 32 bits: 0x10000 * 0x10000 is 2^32, which leaves 0. The
    // shift count is taken modulo 32, so 33 shifts by 1.
    EXPECT_EQ(gsx::wrapAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(gsx::wrapMul(0x10000, 0x10000), 0);
    EXPECT_EQ(gsx::shl32(1, 33), 2);
}

TEST(Cp932, SeparatorScanStepsOverTrailBytes) {
    // 0x95 0x5C is one double-byte character whose trail byte is '\'.
    const std::string s =
        "a\\\x95\x5C"
        "b\\c";
    EXPECT_EQ(gsx::findLastSeparator(s), 5u);
    // The scan starts on the lead byte at 2, so the 0x5C at 3 is passed over.
    EXPECT_EQ(gsx::findByte(s, '\\', 2), 5u);
    EXPECT_EQ(gsx::safeCut(s, 3), 2u);  // never half a character
    EXPECT_EQ(gsx::safeCut("ab\x95", 3), 3u);
    EXPECT_TRUE(gsx::equalsNoCase("Graph\\A.PNG", "graph\\a.png"));
    EXPECT_FALSE(gsx::equalsNoCase("\x82\xa0", "\x82\x80"));
    EXPECT_EQ(gsx::cp932ToUtf8("\x82\xa0"), "\xe3\x81\x82");  // HIRAGANA A
    EXPECT_EQ(gsx::utf8ToCp932("\xe3\x81\x82"), "\x82\xa0");
}

}  // namespace
