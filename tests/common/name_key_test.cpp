#include "common/name_key.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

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
        {"Å", "A\xCC\x8A", true},  // the Ångström sign, as CP932 reads 0x81F0
        {"Å", "Å", true},          // and as NFC makes it
        {"波～", "波〜", true},    // 0x8160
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
        {"a‾b", "a~b", true},  // glibc's SHIFT_JIS reading of 0x7E
        {"a‾b〜c", "a~b～c", true},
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

// The compatibility ideographs of the IBM and NEC rows are other names than their unified
// forms, both ways, as Windows has them: every one CP932 holds against every unified
// ideograph it holds.
TEST(NameKey, CompatibilityIdeographsAreNotTheirUnifiedForms) {
    std::vector<std::pair<std::string, std::string>> compat, unified;  // (bytes, UTF-8)
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{char(lead), char(trail)};
            std::string utf8;
            if (!gsx::cp932ReadsAs(bytes, utf8) || utf8.size() != 3) continue;
            const char32_t cp = char32_t(uint8_t(utf8[0]) & 0x0F) << 12 | char32_t(uint8_t(utf8[1]) & 0x3F) << 6 |
                                char32_t(uint8_t(utf8[2]) & 0x3F);
            if (cp >= 0xF900 && cp <= 0xFAFF) compat.emplace_back(bytes, utf8);
            if (cp >= 0x4E00 && cp <= 0x9FFF) unified.emplace_back(bytes, utf8);
        }
    }
    ASSERT_GE(compat.size(), 40u);  // the IBM rows and the NEC-selected copies of them
    ASSERT_GT(unified.size(), 6000u);
    std::set<std::string> unifiedKeys;
    for (const auto& [bytes, utf8] : unified) unifiedKeys.insert(gsx::looseNameKey(utf8));
    for (const auto& [bytes, utf8] : compat)
        EXPECT_EQ(unifiedKeys.count(gsx::looseNameKey(utf8)), 0u) << utf8 << " takes a unified form's key";
    // The twenty the Windows model found, by name.
    for (const char* pair :
         {"\xEF\xA8\x90塚", "\xEF\xA8\x92晴", "\xEF\xA4\xA9朗", "\xEF\xA8\x96猪", "\xEF\xA8\x97益",
          "\xEF\xA8\x98礼", "\xEF\xA8\x99神", "\xEF\xA8\x9A祥", "\xEF\xA8\x9B福", "\xEF\xA8\x9C靖",
          "\xEF\xA8\x9D精", "\xEF\xA8\x9E羽", "\xEF\xA8\xA2諸", "\xEF\xA8\xA5逸", "\xEF\xA8\xA6都",
          "\xEF\xA7\x9C隆", "\xEF\xA8\xAA飯", "\xEF\xA8\xAB飼", "\xEF\xA8\xAC館", "\xEF\xA8\xAD鶴"}) {
        const std::string p = pair;
        EXPECT_NE(gsx::looseNameKey(p.substr(0, 3)), gsx::looseNameKey(p.substr(3))) << p;
        EXPECT_EQ(gsx::looseNameKey(p.substr(0, 3)), p.substr(0, 3)) << p;
    }
}

}  // namespace
