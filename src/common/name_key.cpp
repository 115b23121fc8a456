#include "common/name_key.h"

#include <algorithm>
#include <cstdint>

#include "common/cp932.h"

namespace gsx {

namespace {

struct Composition {
    char32_t base, mark, composed;
};

// Every character CP932 holds that has a canonical decomposition, by (base, mark); A + ring is
// U+00C5, which NFC makes of the Ångström sign CP932 holds.
constexpr Composition kCompositions[] = {
    {0x003D, 0x0338, 0x2260}, {0x0041, 0x030A, 0x00C5}, {0x0415, 0x0308, 0x0401}, {0x0418, 0x0306, 0x0419},
    {0x0435, 0x0308, 0x0451}, {0x0438, 0x0306, 0x0439}, {0x304B, 0x3099, 0x304C}, {0x304D, 0x3099, 0x304E},
    {0x304F, 0x3099, 0x3050}, {0x3051, 0x3099, 0x3052}, {0x3053, 0x3099, 0x3054}, {0x3055, 0x3099, 0x3056},
    {0x3057, 0x3099, 0x3058}, {0x3059, 0x3099, 0x305A}, {0x305B, 0x3099, 0x305C}, {0x305D, 0x3099, 0x305E},
    {0x305F, 0x3099, 0x3060}, {0x3061, 0x3099, 0x3062}, {0x3064, 0x3099, 0x3065}, {0x3066, 0x3099, 0x3067},
    {0x3068, 0x3099, 0x3069}, {0x306F, 0x3099, 0x3070}, {0x306F, 0x309A, 0x3071}, {0x3072, 0x3099, 0x3073},
    {0x3072, 0x309A, 0x3074}, {0x3075, 0x3099, 0x3076}, {0x3075, 0x309A, 0x3077}, {0x3078, 0x3099, 0x3079},
    {0x3078, 0x309A, 0x307A}, {0x307B, 0x3099, 0x307C}, {0x307B, 0x309A, 0x307D}, {0x309D, 0x3099, 0x309E},
    {0x30A6, 0x3099, 0x30F4}, {0x30AB, 0x3099, 0x30AC}, {0x30AD, 0x3099, 0x30AE}, {0x30AF, 0x3099, 0x30B0},
    {0x30B1, 0x3099, 0x30B2}, {0x30B3, 0x3099, 0x30B4}, {0x30B5, 0x3099, 0x30B6}, {0x30B7, 0x3099, 0x30B8},
    {0x30B9, 0x3099, 0x30BA}, {0x30BB, 0x3099, 0x30BC}, {0x30BD, 0x3099, 0x30BE}, {0x30BF, 0x3099, 0x30C0},
    {0x30C1, 0x3099, 0x30C2}, {0x30C4, 0x3099, 0x30C5}, {0x30C6, 0x3099, 0x30C7}, {0x30C8, 0x3099, 0x30C9},
    {0x30CF, 0x3099, 0x30D0}, {0x30CF, 0x309A, 0x30D1}, {0x30D2, 0x3099, 0x30D3}, {0x30D2, 0x309A, 0x30D4},
    {0x30D5, 0x3099, 0x30D6}, {0x30D5, 0x309A, 0x30D7}, {0x30D8, 0x3099, 0x30D9}, {0x30D8, 0x309A, 0x30DA},
    {0x30DB, 0x3099, 0x30DC}, {0x30DB, 0x309A, 0x30DD}, {0x30FD, 0x3099, 0x30FE},
};

struct Mapping {
    char32_t from, to;
};

// The JIS table's spellings as CP932 reads the same bytes, the Ångström sign as NFC makes it,
// and the overline glibc's SHIFT_JIS table reads 0x7E as (in the same pass that spells ～ as
// 〜); sorted by from. The compatibility ideographs of the IBM and NEC rows (U+F929, U+FA10..)
// are not here: NFC would fold them into their unified forms, but Windows keeps them apart,
// so 神 of FB 7E and 神 of 90 5F name two files.
constexpr Mapping kSameCharacter[] = {
    {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00A6, 0xFFE4}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
    {0x2016, 0x2225}, {0x203E, 0x007E}, {0x212B, 0x00C5}, {0x2212, 0xFF0D}, {0x301C, 0xFF5E},
};
static_assert(std::is_sorted(std::begin(kSameCharacter), std::end(kSameCharacter),
                             [](const Mapping& a, const Mapping& b) { return a.from < b.from; }));

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        const size_t n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k <= n && i + k < s.size(); ++k) cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (const char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char32_t composed(char32_t base, char32_t mark) {
    for (const Composition& c : kCompositions)
        if (c.base == base && c.mark == mark) return c.composed;
    return 0;
}

bool isMark(char32_t c) {
    return c == 0x0306 || c == 0x0308 || c == 0x030A || c == 0x0338 || c == 0x3099 || c == 0x309A;
}

std::u32string compose(std::u32string s) {
    size_t out = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (out > 0 && isMark(s[i]))
            if (const char32_t c = composed(s[out - 1], s[i])) {
                s[out - 1] = c;
                continue;
            }
        s[out++] = s[i];
    }
    s.resize(out);
    return s;
}

char32_t sameCharacter(char32_t c) {
    const auto it = std::lower_bound(std::begin(kSameCharacter), std::end(kSameCharacter), c,
                                     [](const Mapping& m, char32_t v) { return m.from < v; });
    return it != std::end(kSameCharacter) && it->from == c ? it->to : c;
}

// The lower case of the letter pairs CP932 holds (the Windows file systems fold them all).
char32_t lowerCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                 // full-width Latin
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;  // Greek
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;                 // Cyrillic
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;                 // Ё and its row
    if (c >= 0x2160 && c <= 0x216F) return c + 0x10;                 // Roman numerals
    return c;
}

}  // namespace

std::string looseNameKey(std::string_view utf8) {
    if (isAscii(utf8)) {
        std::string r(utf8);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        return r;
    }
    std::u32string s = compose(decode(utf8));
    for (char32_t& c : s) c = lowerCase(sameCharacter(c));
    return encode(s);
}

std::string composeForCp932(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    std::u32string s = compose(decode(utf8));
    for (char32_t& c : s)
        if (c == 0x00C5) c = 0x212B;
    return encode(s);
}

}  // namespace gsx
