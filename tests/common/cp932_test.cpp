// CP932 conversions at the host boundary and the lead-byte ranges, checked against glibc's iconv.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "common/cp932.h"

namespace {

TEST(Cp932, ACharacterTheCodePageCannotHoldBecomesOneQuestionMark) {
    struct Case {
        const char* name;
        std::string utf8, cp932;
    };
    const Case cases[] = {
        {"kana and ASCII", "a\xE3\x81\x82z", "a\x82\xA0z"}, {"an emoji (four bytes)", "a\xF0\x9F\x98\x80z", "a?z"},
        {"e acute (two bytes)", "\xC3\xA9", "?"},           {"a stray continuation byte", "a\x80z", "a?z"},
        {"a cut sequence at the end", "a\xE3\x81", "a?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gsx::utf8ToCp932(c.utf8), c.cp932);
    }
    EXPECT_EQ(gsx::utf16ToCp932(u"a\U0001F600\u00E9\u3042"), "a??\x82\xA0");
    EXPECT_EQ(gsx::utf16ToCp932Dropping(u"a\U0001F600\u00E9\u3042\xD800"
                                        u"b"),
              "a\x82\xA0"
              "b");
    EXPECT_EQ(gsx::utf8ToUtf16("\xE8\xA1\xA8\xF0\x9F\x98\x80"), u"\u8868\U0001F600");
    EXPECT_EQ(gsx::cp932ToUtf16("\x95\x5C"), u"\u8868");
}

TEST(Cp932, LeadBytesAreTheBytesIconvReadsAsTheStartOfAPair) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    ASSERT_NE(cd, iconv_t(-1));
    for (int b = 0; b < 256; ++b) {
        // A lead byte with one of a few trail bytes makes one character out of two bytes.
        bool pair = false;
        for (uint8_t trail : {0x40, 0x4F, 0x80, 0x9F, 0xA0}) {
            char in[2] = {char(b), char(trail)};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && op - out == 2) pair = true;
        }
        // Rows iconv leaves empty (0x85, 0x86, 0xEB-0xEC, 0xEF-0xF9) still take their trail byte:
        // text is stepped through the same way whatever the row holds.
        const bool emptyRow = b == 0x85 || b == 0x86 || (b >= 0xEB && b <= 0xEC) || (b >= 0xEF && b <= 0xF9);
        EXPECT_EQ(gsx::isLeadByte(uint8_t(b)), pair || emptyRow) << b;
    }
    iconv_close(cd);
}

// Well-formed UTF-8 only: the forms a decoder must refuse are not taken for UTF-8 text.
TEST(Cp932, IsUtf8TakesOnlyWellFormedText) {
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xE3\x81\x93\xE3\x82\x93", true},  // こん
        {"\xF0\x9F\x98\x80", true},          // an emoji, four bytes
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xE0\x80\xA1", false},             // overlong, three bytes
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xE3\x81", false},                 // cut short
        {"\x83\x5C", false},                 // CP932 ソ
    };
    for (const auto& c : cases) EXPECT_EQ(gsx::isUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
