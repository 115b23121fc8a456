#include "common/name_key.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp932.h"

namespace {

// Pairs of spellings of one name, and pairs of names that stay two.
TEST(NameKey, NamesAreOneWhenWindowsWouldTakeThemForOne) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"Graph", "gRAPH", true},
        {"ボイス", "ホ\xE3\x82\x99イス", true},  // decomposed voiced mark
        {"パ", "ハ\xE3\x82\x9A", true},          // semi-voiced
        {"ヴ", "ウ\xE3\x82\x99", true},
        {"Ёж", "Е\xCC\x88Ж", true},  // Cyrillic with its diaeresis, and case
        {"≠", "=\xCC\xB8", true},
        {"Å", "A\xCC\x8A", true},      // the Ångström sign, as CP932 reads 0x81F0
        {"Å", "Å", true},              // and as NFC makes it
        {"\xEF\xA4\xA9", "朗", true},  // a compatibility ideograph of the IBM rows
        {"波～", "波〜", true},        // 0x8160
        {"∥", "‖", true},
        {"－", "−", true},
        {"￠￡￢", "¢£¬", true},
        {"―", "—", true},  // 0x815C
        {"ＡＢＣ", "ａｂｃ", true},
        {"ΣΩ", "σω", true},
        {"ЖЁ", "жё", true},
        {"Ⅻ", "ⅻ", true},
        {"ｶﾞ", "ガ", false},       // half-width with its mark is two characters
        {"か゛", "が", false},     // a spacing mark is a character of its own
        {"ABC", "ＡＢＣ", false},  // width is not case
        {"ホ", "ボ", false},
        {"表", "ソ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsx::looseNameKey(c.a) == gsx::looseNameKey(c.b), c.same) << c.a << " / " << c.b;
    }
}

// What a packer stores: a decomposed name is composed into what CP932 holds.
TEST(NameKey, DecomposedNamesComposeIntoCp932Characters) {
    EXPECT_EQ(gsx::utf8ToCp932(gsx::composeForCp932("ホ\xE3\x82\x99イス台詞.ogg")), gsx::utf8ToCp932("ボイス台詞.ogg"));
    EXPECT_EQ(gsx::utf8ToCp932(gsx::composeForCp932("A\xCC\x8A")), "\x81\xF0");
    EXPECT_EQ(gsx::utf8ToCp932(gsx::composeForCp932("Å")), "\x81\xF0");
    EXPECT_EQ(gsx::composeForCp932("plain.txt"), "plain.txt");
    // A mark with nothing to join stays as it is.
    EXPECT_EQ(gsx::composeForCp932("\xE3\x82\x99x"), "\xE3\x82\x99x");
}

}  // namespace
