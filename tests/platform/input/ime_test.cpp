// The input-method layer on the headless host: the group state machine, the limit, the
// requests, the host's text input, and the text helpers in both text modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/ime.h"
#include "platform/input/input_fixture.h"
#include "platform/input/text_helpers.h"
#include "platform/text_escape.h"
#include "platform/platform_state.h"

namespace {

// 16-bit text of UTF-16 units, terminated.
std::vector<uint8_t> wide(std::u16string_view s) {
    std::vector<uint8_t> b;
    for (char16_t c : s) b.push_back(uint8_t(c & 0xFF)), b.push_back(uint8_t(c >> 8));
    b.push_back(0), b.push_back(0);
    return b;
}
std::vector<uint8_t> narrow(std::string_view s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
std::u16string unitsOf(const uint8_t* b, int32_t len) {
    std::u16string s;
    for (int32_t i = 0; i + 1 < len; i += 2) s.push_back(char16_t(b[i] | b[i + 1] << 8));
    return s;
}

class Ime : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        gPlatform.imeTextWide = 1;
        INPimeAttach();
    }
    void TearDown() override {
        INPimeDetach();
        gPlatform.imeTextWide = 1;
        InputTest::TearDown();
    }
    // A composition of one unit per attribute, 'a' + i.
    void compose(const std::vector<uint8_t>& attrs) {
        std::u16string s;
        for (size_t i = 0; i < attrs.size(); ++i) s.push_back(char16_t(u'a' + i));
        const auto t = wide(s);
        INPimeOnComposition(t.data(), attrs.data(), int32_t(attrs.size() * 2), 0);
    }
    std::u16string group(int g) { return unitsOf(gPlatform.imeComp.group[g].data(), gPlatform.imeComp.groupLen[g]); }
};

TEST_F(Ime, TheGroupStateMachine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> attrs;
        std::vector<std::u16string> groups;  // 0 to 6
    };
    const Case cases[] = {
        {"typed, not converted: all input", {0, 0, 0}, {u"", u"", u"", u"abc", u"", u"", u""}},
        {"second clause as target", {2, 2, 1, 1, 2}, {u"ab", u"", u"cd", u"", u"e", u"", u""}},
        {"target not converted yet", {3, 3, 2}, {u"", u"ab", u"", u"", u"c", u"", u""}},
        {"an input error leaves the state", {2, 4, 1, 2}, {u"a", u"", u"c", u"", u"d", u"b", u""}},
        {"fixed text aside", {5, 0, 5}, {u"", u"", u"", u"b", u"", u"", u"ac"}},
        {"out of order after the target", {1, 2, 1, 3}, {u"", u"", u"a", u"", u"b", u"cd", u""}},
        {"input text swallows what follows", {0, 2, 1}, {u"", u"", u"", u"a", u"", u"bc", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compose(c.attrs);
        int32_t bits = 0;
        for (int g = 0; g < 7; ++g) {
            EXPECT_EQ(group(g), c.groups[size_t(g)]) << g;
            if (!c.groups[size_t(g)].empty()) bits |= 1 << g;
        }
        EXPECT_EQ(gPlatform.imeComp.groupBits, bits);
    }
    EXPECT_EQ(gPlatform.imeRedraw, 1);
    EXPECT_EQ(gPlatform.imeKeyClear, 1);
}

TEST_F(Ime, ACompositionPastTheLimitKeepsThePreviousOne) {
    gPlatform.imeRequests.limit = 10;  // five units
    compose({0, 0, 0, 0, 0});
    ASSERT_EQ(group(3), u"abcde");
    compose({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(group(3), u"abcde");
    gPlatform.imeRequests.limit = 7;  // lowered meanwhile: cut to whole units
    compose({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(group(3), u"abc");
    // A limit above the buffer is held to it.
    gPlatform.imeRequests.limit = 1 << 30;
    compose(std::vector<uint8_t>(2047, 0));
    EXPECT_EQ(gPlatform.imeComp.compLen, 4094);
    compose(std::vector<uint8_t>(2048, 0));  // past the buffer: the previous one stays
    EXPECT_EQ(gPlatform.imeComp.compLen, 4094);
}

TEST_F(Ime, TheHostsCompositionsAndCommitsAndTheirDropWhileStopped) {
    // Stopped: nothing arrives.
    script("1 compose 0 0 \xE3\x81\x82\n1 text abc\n");
    frame();
    EXPECT_EQ(gPlatform.imeComp.compLen, 0);
    EXPECT_EQ(gPlatform.imeComp.resultLen, 0);
    EXPECT_FALSE(hh->textInput->started());
    // Open but disabled: the desktop's input method takes nothing either.
    gPlatform.imeRequests.open = 1;
    INPimeUpdate();
    EXPECT_TRUE(hh->textInput->started());
    EXPECT_EQ(INPimeIsOpen(), 1);
    EXPECT_EQ(INPimeIsEnabled(), 0);
    EXPECT_FALSE(hh->textInput->enabled());
    script("2 compose 0 0 \xE3\x81\x82\n2 text abc\n");
    frame();
    EXPECT_EQ(gPlatform.imeComp.compLen, 0);
    EXPECT_EQ(gPlatform.imeComp.resultLen, 0);
    gPlatform.imeRequests.enable = 1;
    INPimeUpdate();
    EXPECT_EQ(INPimeIsEnabled(), 1);
    EXPECT_TRUE(hh->textInput->enabled());
    // "愛兎猫" with the second character selected: the target clause, converted text around it.
    script("3 compose 1 1 \xE6\x84\x9B\xE5\x85\x8E\xE7\x8C\xAB\n");
    frame();
    EXPECT_EQ(group(0), u"\u611B");
    EXPECT_EQ(group(2), u"\u514E");
    EXPECT_EQ(group(4), u"\u732B");
    EXPECT_EQ(gPlatform.imeComp.cursor, 2);
    // An emoji is one character: a surrogate pair the cursor counts once.
    script(
        "4 compose 2 0 a\xF0\x9F\x98\x80"
        "b\n");
    frame();
    EXPECT_EQ(group(3), u"a\U0001F600b");
    EXPECT_EQ(gPlatform.imeComp.cursor, 6);
    // No text ends the composition; commits (SDL splits long ones) are appended, one commit
    // at most the composition limit.
    gPlatform.imeRequests.limit = 8;
    script("5 compose 0 0\n5 text ab\n5 text cdef\n");
    frame();
    EXPECT_EQ(gPlatform.imeComp.compLen, 0);
    EXPECT_EQ(unitsOf(gPlatform.imeComp.result.data(), gPlatform.imeComp.resultLen), u"abcd");
    EXPECT_EQ(gPlatform.imeComp.groupBits, 0x80);
    INPimeClearResult();
    gPlatform.imeRequests.open = 0;
    INPimeUpdate();
    EXPECT_FALSE(hh->textInput->started());
}

TEST_F(Ime, RequestsAndModes) {
    EXPECT_EQ(INPimeConversionOf(0x401), 0);  // the lowest bit wins
    EXPECT_EQ(INPimeConversionOf(0x6000), 27);
    EXPECT_EQ(INPimeConversionOf(0), -1);
    EXPECT_EQ(INPimeSentenceOf(0x6), 0x4);
    gPlatform.imeRequests.conversionMask = 0x400;
    gPlatform.imeRequests.sentenceMask = 0x10;
    INPimeUpdate();
    int32_t c = -5, s = -5;
    INPimeGetConversion(&c, &s);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(s, 0x8);
    // Text entry needs its request; turning it on opens the input method unless the open
    // request forbids it.
    INPimeSetActive(1);
    EXPECT_EQ(INPimeIsActive(), 0);  // the request is 0
    gPlatform.imeRequests.textEntry = 1;
    INPimeUpdate();
    EXPECT_EQ(INPimeIsActive(), 1);
    EXPECT_EQ(INPimeIsOpen(), 0);  // the open request is 0
    gPlatform.imeRequests.open = -1;
    INPimeSetActive(0);
    INPimeUpdate();
    EXPECT_EQ(INPimeIsOpen(), 1);
    gPlatform.imeRequests.open = 1;
    EXPECT_EQ(INPimeSetOpen(0), 0);  // refused against the request
    EXPECT_EQ(INPimeIsOpen(), 1);
    gPlatform.imeRequests.textEntry = 0;
    INPimeUpdate();
    EXPECT_EQ(INPimeIsActive(), 0);
    INPimeDetach();
    EXPECT_EQ(INPimeIsOpen(), 0);
    EXPECT_EQ(INPimeSetOpen(1), 0);  // nothing without the window's context
}

TEST(TextHelpers, StepsWidthsAndLinesInBothModes) {
    gPlatform.imeTextWide = 1;
    {
        const auto t = wide(u"a\uFF71\u3042\U0001F600");
        TextChar c;
        EXPECT_EQ(STRnextChar(t.data(), 0, &c), 2);
        EXPECT_EQ(c.width, 1);
        EXPECT_EQ(STRnextChar(t.data(), 2, &c), 4);
        EXPECT_EQ(c.width, 1);  // half-width katakana
        EXPECT_EQ(STRnextChar(t.data(), 4, &c), 6);
        EXPECT_EQ(c.width, 2);
        EXPECT_EQ(STRnextChar(t.data(), 6, &c), 10);
        EXPECT_EQ(c.size, 4);
        EXPECT_EQ(STRnextChar(t.data(), 10, &c), 10);
        EXPECT_EQ(c.size, 0);
        EXPECT_EQ(STRprevChar(t.data(), 10, &c), 6);  // the pair whole
        EXPECT_EQ(c.width, 2);
        EXPECT_EQ(STRprevChar(t.data(), 0, &c), 0);
        EXPECT_EQ(c.size, 0);
    }
    {
        const auto t = wide(u"\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042");
        const TextLinePos end = STRcountLines(t.data(), 1000, 8, 20);
        EXPECT_EQ(end.line, 2);
        EXPECT_EQ(end.column, 4);
        EXPECT_EQ(end.atEnd, 1);
        const TextLinePos four = STRcountLines(t.data(), 1000, 8, 8);  // after four: the next line
        EXPECT_EQ(four.line, 1);
        EXPECT_EQ(four.column, 0);
        int32_t atEnd = 0;
        EXPECT_EQ(STRfindLinePos(t.data(), 1000, 8, 9, 0, &atEnd), 8);  // past a line's end
        EXPECT_EQ(STRfindLinePos(t.data(), 1000, 8, 2, 2, &atEnd), 18);
        EXPECT_EQ(STRfindLinePos(t.data(), 1000, 8, 9, 2, &atEnd), 20);
        EXPECT_EQ(atEnd, 1);
        // Below the limit only: past it nothing wraps.
        EXPECT_EQ(STRcountLines(t.data(), 4, 8, 20).line, 0);
    }
    gPlatform.imeTextWide = 0;
    {
        const auto t = narrow("a\x82\xA0\xB1\x82");  // a, あ, half-width ｱ, a lead byte before the end
        TextChar c;
        EXPECT_EQ(STRnextChar(t.data(), 1, &c), 3);
        EXPECT_EQ(c.width, 2);
        EXPECT_EQ(STRnextChar(t.data(), 3, &c), 4);
        EXPECT_EQ(c.width, 1);
        EXPECT_EQ(STRnextChar(t.data(), 4, &c), 5);  // one byte
        EXPECT_EQ(c.size, 1);
        EXPECT_EQ(STRprevChar(t.data(), 3, &c), 1);
        EXPECT_EQ(c.size, 2);
        EXPECT_EQ(STRprevChar(t.data(), 5, &c), 4);
        const auto ten = narrow("\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0");
        const TextLinePos end = STRcountLines(ten.data(), 1000, 8, 20);
        EXPECT_EQ(end.line, 2);
        EXPECT_EQ(end.column, 4);
    }
    gPlatform.imeTextWide = 1;
}

TEST(TextHelpers, FilterAndEscapeInBothModes) {
    gPlatform.imeTextWide = 0;
    {
        auto t = narrow(
            "a\x01\xB1\x82\xA0\x7F"
            "b");
        uint8_t out[16];
        EXPECT_EQ(STRfilterChars(out, 16, t.data()), 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out)),
                  "a\xB1\x82\xA0"
                  "b");                                                       // katakana kept
        EXPECT_EQ(STRfilterChars(t.data(), int32_t(t.size()), t.data()), 5);  // in place
        const auto e = narrow("a#b\\c\x95\\");
        uint8_t esc[32];
        STRescapeText(esc, 32, e.data());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(esc)), "a\\#b\\\\c\x95\\");  // the trail byte is no escape
        uint8_t small[5];
        EXPECT_EQ(STRescapeText(small, 5, e.data()), 4);  // "a\#b": never half an escape
        EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), "a\\#b");
    }
    gPlatform.imeTextWide = 1;
    {
        const auto t = wide(u"a\u00E9\uFF71\u3042\U0001F600\u0001z");
        uint8_t out[32];
        const int32_t n = STRfilterChars(out, 32, t.data());
        EXPECT_EQ(unitsOf(out, n), u"a\uFF71\u3042\U0001F600z");  // U+00E9 and controls dropped
        const auto e = wide(u"a#b\\c");
        uint8_t esc[32];
        const int32_t m = STRescapeText(esc, 32, e.data());
        EXPECT_EQ(unitsOf(esc, m), u"a\\#b\\\\c");
    }
}

}  // namespace

namespace {

TEST(TextHelpers, EightBitEscapesAreCutAtWholeEscapesAndCharacters) {
    EXPECT_EQ(STRescapeTextA("a#b\\c\x95\\"), "a\\#b\\\\c\x95\\");
    std::string escapes;
    for (int i = 0; i < 511; ++i) escapes += "\\#";
    EXPECT_EQ(STRescapeTextA(std::string(600, '#')), escapes);  // never an escape without its '#'
    // 1,022 bytes and a double-byte character: the character does not fit whole.
    EXPECT_EQ(STRescapeTextA(std::string(1022, 'a') + "\x95\\"), std::string(1022, 'a'));
}

}  // namespace
