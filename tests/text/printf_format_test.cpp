// The printers' formatter against glibc's snprintf for the integer conversions (padded the
// system's way where the two differ), and the segment rules of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/args.h"
#include "script/variables.h"
#include "text/printf_format.h"
#include "script/script_state.h"

namespace {

std::string libc(const std::string& fmt, int32_t v) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, fmt.c_str(), v);
    return buf;
}

// What the system's formatter gives where ISO C's differs: a precision of 0 (or a period
// alone) is 1, the '0' flag pads with zeros whatever the precision, '#' prefixes a zero too.
// The digits (and the sign) are still glibc's.
std::string systems(bool minus, bool alt, bool zero, int width, int prec, char conv, int32_t v) {
    const bool hex = conv == 'x' || conv == 'X';
    std::string digits = libc("%." + std::to_string(prec < 1 ? 1 : prec) + conv, v);
    std::string prefix = digits[0] == '-' ? "-" : "";
    digits = digits.substr(prefix.size());
    if (alt && hex) prefix += conv == 'X' ? "0X" : "0x";
    const size_t len = prefix.size() + digits.size(), fill = size_t(width) > len ? size_t(width) - len : 0;
    if (minus) return prefix + digits + std::string(fill, ' ');
    if (zero) return prefix + std::string(fill, '0') + digits;
    return std::string(fill, ' ') + prefix + digits;
}

TEST(PrintfFormat, IntegerConversionsMatchSnprintf) {
    const int32_t values[] = {0, 1, -1, 7, 42, -42, 255, 0x82A0, INT32_MAX, INT32_MIN, 123456789};
    const char* flagSets[] = {"", "-", "#", "0", "-#", "-0", "#0", "-#0"};
    const char* widths[] = {"", "1", "5", "12"};
    const char* precs[] = {"", ".", ".0", ".1", ".3", ".10"};
    int checked = 0, differing = 0;
    for (const char conv : std::string("diuxX"))
        for (const char* f : flagSets)
            for (const char* w : widths)
                for (const char* p : precs)
                    for (const int32_t v : values) {
                        const std::string fmt = std::string("%") + f + w + p + conv;
                        const TxtArgA arg(v);
                        const std::string flags = f;
                        const bool minus = flags.find('-') != flags.npos, alt = flags.find('#') != flags.npos,
                                   zero = flags.find('0') != flags.npos, hasPrec = *p != 0;
                        const int prec = hasPrec ? std::atoi(p + 1) : -1;
                        const bool hex = conv == 'x' || conv == 'X';
                        // Where the two agree, glibc itself; elsewhere its digits padded the system's way.
                        const bool differs = prec == 0 || (zero && hasPrec && !minus) || (alt && hex && v == 0);
                        const std::string want =
                            differs ? systems(minus, alt, zero, std::atoi(w), prec, conv, v) : libc(fmt, v);
                        ASSERT_EQ(TXTformatA(fmt, {&arg, 1}), want) << fmt << " of " << v;
                        ++checked;
                        differing += differs;
                    }
    EXPECT_EQ(checked, 5 * 8 * 4 * 6 * 11);
    EXPECT_GT(differing, 0);
}

TEST(PrintfFormat, SegmentsAsTheSystemCutsThem) {
    struct Case {
        const char* fmt;
        std::vector<TxtArgA> args;
        std::string want;
    };
    const Case cases[] = {
        {"%5d%%", {42}, "   42%"},
        {"a%fb%dc", {1, 2}, "a1c"},  // the 'f' segment and its text go; %d takes the first value
        {"%-08.3x|", {0xAB}, "0ab     |"},
        {"%#X", {0xBEEF}, "0XBEEF"},
        {"%u", {-1}, "4294967295"},
        {"[%c]", {0x82A0}, "[\xA0]"},  // one byte of the value
        {"%3c|%-3c|", {'a', 'b'}, "  a|b  |"},
        {"%s and %.2s", {"name", "\x83\x41\x83\x43x"}, "name and \x83\x41"},
        {"%.3s", {"\x83\x41\x83\x43"}, "\x83\x41"},  // precision never keeps half a character
        {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
        {"100%% %d%%%%x", {7}, "100% 7%%x"},
        {"%ld %d", {5, 6}, "5"},  // a length prefix is an unknown conversion
        {"%d %d", {1}, "1 0"},    // a missing argument counts as 0
        {"tail%", {}, "tail"},
        {"%c!", {0}, ""},  // a zero byte ends that segment's text
    };
    for (const Case& c : cases) EXPECT_EQ(TXTformatA(c.fmt, c.args), c.want) << c.fmt;
}

TEST(PrintfFormat, BoundedWhateverTheWidths) {
    const TxtArgA big(1);
    EXPECT_EQ(TXTformatA("%99999999999999d", {&big, 1}).size(), kFmtConversionCap);
    EXPECT_EQ(TXTformatA("%.5000d", {&big, 1}).size(), kFmtConversionCap);
    std::string fmt;
    for (int i = 0; i < 10; ++i) fmt += "%1000d";
    std::vector<TxtArgA> args(10, TxtArgA(3));
    EXPECT_EQ(TXTformatA(fmt, args).size(), kFmtBufferCap - 1);
    // The text never ends in half a double-byte character at the buffer's end.
    std::string jp;
    for (int i = 0; i < 3000; ++i) jp += "\x82\xA0";
    // A literal segment has the same cap, 1,023 bytes: whole characters fill 1,022 of them.
    EXPECT_EQ(TXTformatA(jp, {}).size(), kFmtConversionCap - 1);
    const std::string part = jp.substr(0, 1000);
    const std::vector<TxtArgA> parts(5, TxtArgA(part.c_str()));
    EXPECT_EQ(TXTformatA("xy%s%s%s%s%s", parts).size(), kFmtBufferCap - 2);
}

TEST(PrintfFormat, EntriesFindTheirStringByTag) {
    gScript.vars.fill(0);
    SCRstoreText(100, 4, "var");
    SCRstoreText(200, 4, "ref");
    SCRsetVar(10, 200);
    const float f = 100.7f;
    int32_t fbits;
    std::memcpy(&fbits, &f, 4);
    static const char strings[] = "lit\0";
    SCRuseArgStack(gScript.args, std::span<const char>(strings, sizeof strings));
    const ScrToken args[] = {
        SCRmakeOperand(kTagInt, 100),  // the variables from 100 on
        SCRmakeOperand(kTagString, 0, kTokString),
        SCRmakeOperand(kTagGlobal, 10),    // from the variable that 10 holds
        SCRmakeOperand(kTagFloat, fbits),  // the truncated value numbers the variable
        SCRmakeOperand(kTagGlobal, 10),    // as an integer: 200
        SCRmakeOperand(kTagFloat, fbits),
    };
    EXPECT_EQ(TXTformatEntries("%s/%s/%s/%s %d %x", args), "var/lit/ref/var 200 64");
    // Text stored up to the table's end stops there.
    std::memset(reinterpret_cast<char*>(&gScript.vars[kVarCount - 2]), 'z', 8);
    const ScrToken tail = SCRmakeOperand(kTagInt, kVarCount - 2);
    EXPECT_EQ(TXTformatEntries("%s", {&tail, 1}), "zzzzzzzz");
    gScript.vars.fill(0);
}

TEST(PrintfFormat, WideSegmentsAndUnits) {
    const TxtArgW args[] = {TxtArgW(42), TxtArgW(u"\u540D\u524D"), TxtArgW(0x3042), TxtArgW(-5)};
    EXPECT_EQ(TXTformatW(u"\u70B9%05d%%/%10s!/%c/%u", args), u"\u70B900042%/\u540D\u524D!/\u3042/4294967291");
    char16_t buf[kFmtWideSegmentCap];
    EXPECT_EQ(STRsprintfWide(buf, u"%-4x]\u3042", 255), 6);
    EXPECT_EQ(std::u16string(buf), u"ff  ]\u3042");
    // A long integer segment stays within its 255 bytes.
    std::u16string seg = u"%d";
    seg.append(400, u'\u3042');
    EXPECT_LE(STRsprintfWide(buf, seg, 1), 255);
    // The buffer's end never splits a surrogate pair.
    std::u16string pairs;
    for (int i = 0; i < 3000; ++i) pairs += u"\U0001F600";
    const std::u16string out = TXTformatW(pairs, {});
    EXPECT_EQ(out.size(), kFmtBufferCap - 2);
    EXPECT_TRUE(out.back() >= 0xDC00 && out.back() < 0xE000);
    const TxtArgW many(pairs.c_str());
    EXPECT_EQ(TXTformatW(u"%s", {&many, 1}).size(), kFmtBufferCap - 2);
}

}  // namespace
