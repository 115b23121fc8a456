// Text entry in-process: commits into a field, the caret and the deleting keys, the end keys,
// the composition at the caret, and the fields' text as the rectangle printer draws it.
#include "text/text_fixture.h"

#include "graphics/shared_state.h"
#include "platform/input/ime.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "text/text_entry.h"
#include "text/text_print.h"
#include "text/text_state.h"

namespace {

using textfx::Call;

std::u16string unitsOf(const uint8_t* b) {
    std::u16string s;
    for (int32_t i = 0; b[i] | b[i + 1]; i += 2) s.push_back(char16_t(b[i] | b[i + 1] << 8));
    return s;
}

class TextEntry : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        gPlatform.imeTextWide = 1;
        INPimeAttach();
        gText.entry = {};
        gPlatform.input.words = {};
        // Field 0 on character 5 (surface 60): limit 12 bytes (six units), 8 columns, code 24,
        // 10-pixel columns, 40 high, 20-pixel full width, 24-pixel lines.
        DXGLcreateSurf(60, 80, 40, 0);
        SCRcharAlloc(5)->sourceSurface = 60;
        layout(0, 5, 12);
        Call().i(-1).i(0x81).i(0).i(7).i(3).i(4).i(-1).i(6).i(0).run(CmdIMMCtrl);   // A B C from 10, 11, 6
        Call().i(-1).i(0x81).i(0).i(2).i(8).i(9).i(5).i(-1).i(0).run(CmdIMMCtrl);   // from 8, 9, 5
        Call().i(-1).i(0x81).i(0).i(3).i(1).i(2).i(-1).i(-1).i(0).run(CmdIMMCtrl);  // -1, -1, -1
        Call().i(-1).i(0x91).i(0).run(CmdIMMCtrl);
        INPimeUpdate();  // the open request opens the host's text input
        gPlatform.imeKeyClear = 0;
    }
    void TearDown() override {
        INPimeDetach();
        gText.entry = {};
        gPlatform.input.words = {};
        Text::TearDown();
    }
    static void layout(int32_t field, int32_t chr, int32_t limit) {
        Call c;
        c.i(-1).i(0x80).i(field);
        for (int32_t v : {chr, limit, 8, 24, 10, 40, 20, 24, 80, 90, 100, 110, 0}) c.i(v);
        c.run(CmdIMMCtrl);
    }
    struct Box {
        int32_t l = INT32_MAX, r = INT32_MIN;
        bool empty() const { return r < l; }
    };
    // Columns of surface 60 holding colour c within rows [y0, y1).
    static Box inkOf(uint32_t c, int32_t y0, int32_t y1) {
        Box b;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 0; x < 80; ++x)
                if ((pixel(60, x, y) & 0xFFFFFF) == c) b.l = std::min(b.l, x), b.r = std::max(b.r, x);
        return b;
    }
    static void setText(const std::string& cp932) { Call().i(-1).i(0x90).i(0).s(cp932).run(CmdIMMCtrl); }
    static int32_t step(int32_t keys = 0x10, uint32_t fast = 0, uint32_t pressed = 0) {
        gPlatform.input.words.fastRepeat = fast;
        gPlatform.input.words.pressed = pressed;
        Call().i(100).i(0x92).i(keys).i(101).i(102).run(CmdIMMCtrl);
        gPlatform.input.words = {};
        return SCRgetVar(100);
    }
    static void commitText(std::u16string_view s) {
        std::vector<uint8_t> b;
        for (char16_t c : s) b.push_back(uint8_t(c & 0xFF)), b.push_back(uint8_t(c >> 8));
        gPlatform.imeComp.commitBudget = 1 << 20;
        INPimeOnCommit(b.data(), int32_t(b.size()));
    }
    static std::u16string text() { return unitsOf(gText.entry.fields[0].text); }
    static int32_t caretColumn() { return gText.entry.fields[0].caret.column; }
};

TEST_F(TextEntry, CommitsInsertAtTheCaretUpToTheByteLimit) {
    struct Case {
        int32_t limit;
        std::u16string commit, after;
        int32_t caret;
    };
    const Case cases[] = {
        {8, u"\u3042\u3044\u3046", u"ab\u3042\u3044", 6},  // the limit is reached after two
        {10, u"\u3042\u3044", u"ab\u3042\u3044c", 6},      // the rest only as far as it fits
        {11, u"\u3042\u3044", u"ab\u3042\u3044c", 6},      // an odd limit: whole units
        {1 << 30, u"\u3042", u"ab\u3042cd", 4},            // held to the buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        layout(0, 5, c.limit);
        setText("abcd");
        step(0, 1u << 0);  // Left: before d
        step(0, 1u << 0);  // before c
        commitText(c.commit);
        step();
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(caretColumn(), c.caret);
        EXPECT_EQ(gPlatform.imeComp.resultLen, 0);
    }
    // What CP932 cannot hold is lost, and so is what the filter drops.
    setText("");
    commitText(u"\U0001F600a\u00E9\u0001x\u3042");
    step();
    EXPECT_EQ(text(), u"ax\u3042");
}

TEST_F(TextEntry, CaretAndDeletingKeys) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<uint32_t> keys;  // fast-repeat words, one step each, from the end
        std::u16string after;
        int32_t column, line;
    };
    const uint32_t L = 1u << 0, R = 1u << 1, U = 1u << 2, D = 1u << 3, Del = 1u << 24, Bs = 1u << 25;
    const Case cases[] = {
        {"Backspace at the start", "abc", {L, L, L, Bs}, u"abc", 0, 0},
        {"Delete at the end", "abc", {Del}, u"abc", 3, 0},
        {"Backspace removes the character before", "abc", {L, Bs}, u"ac", 1, 0},
        {"Delete removes the character at the caret", "abc", {L, L, Del}, u"ac", 1, 0},
        {"Right at the end stays", "ab", {R}, u"ab", 2, 0},
        // Ten half-width characters on 8 columns: "abcdefgh" then "ij".
        {"Up on the first line goes to the start", "abcdefghij", {U, U}, u"abcdefghij", 0, 0},
        {"Up keeps the column", "abcdefghij", {L, U}, u"abcdefghij", 1, 0},
        {"Down on the last line goes to the end", "abcdefghij", {L, L, D}, u"abcdefghij", 2, 1},
        {"Down from the first line", "abcdefghij", {U, R, D}, u"abcdefghij", 2, 1},
        // Keys of one pass act in order: Up and Down start from where Left or Right left the caret.
        {"Left then Up in one pass", "abcdefghijklmnopqrst", {L, L, L | U}, u"abcdefghijklmnopqrst", 1, 1},
        {"Right then Down in one pass", "abcdefghijklmnop", {U, U, R, R, R | D}, u"abcdefghijklmnop", 3, 1},
    };
    layout(0, 5, 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text);
        for (uint32_t k : c.keys) step(0, k);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(gText.entry.fields[0].caret.column, c.column);
        EXPECT_EQ(gText.entry.fields[0].caret.line, c.line);
    }
}

TEST_F(TextEntry, EndKeysByTheKeysMask) {
    const uint32_t tab = 1u << 26, ret = 1u << 27, esc = 1u << 28;
    EXPECT_EQ(step(0x10, 0, tab), 0);
    EXPECT_EQ(step(0x10, 0, esc), 0);
    EXPECT_EQ(step(0x10, 0, ret), 16);
    EXPECT_EQ(step(0x10000011, 0, tab | ret | esc), 0x10000000);  // the last one taken wins
    EXPECT_EQ(step(0x1, 0, tab), 1);
    EXPECT_EQ(step(int32_t(0x80000010u), 0, ret), 0);  // negative keys read nothing
    // Keys wait while the key-clear flag is up (it is taken down by the step).
    gPlatform.imeKeyClear = 1;
    EXPECT_EQ(step(0x10, 0, ret), 0);
    EXPECT_EQ(gPlatform.imeKeyClear, 0);
    EXPECT_EQ(step(0x10, 0, ret), 16);
    // And while a composition is in progress.
    const uint8_t comp[] = {'x', 0, 0, 0}, attr[] = {0};
    INPimeOnComposition(comp, attr, 2, 2);
    EXPECT_EQ(step(0x10, 0, ret), 0);
    EXPECT_EQ(gPlatform.imeKeyClear, 1);
}

TEST_F(TextEntry, TheFieldsRunsGoToThePrinter) {
    // Text at normal size, so that the field's surface holds it at its own pixels; colours by style.
    usualFonts();
    gTextQuality = 1;
    gText.palettes[0][3] = 0x204080;  // style 7's colour
    gText.palettes[0][8] = 0xC08040;  // style 2's colour
    layout(0, 5, 4000);
    setText("abcdefgh#j");
    DXGLfillRect(60, nullptr, 0);
    step();
    // Wrapped at 8 columns: two runs of style 7, the '#' escaped so that it prints as itself.
    const Box first = inkOf(0x204080, 0, 24), second = inkOf(0x204080, 24, 40);
    EXPECT_LT(first.l, 10);
    EXPECT_GT(first.r, 70);  // eight half-width cells of 10
    EXPECT_LT(second.l, 10);
    EXPECT_LT(second.r, 20);  // "#j": two cells, no backslash drawn
    EXPECT_GE(second.r, 10);
    EXPECT_EQ(SCRgetVar(101), 20);  // the caret after "#j": column 2 of line 1
    EXPECT_EQ(SCRgetVar(102), 24);
    // The composition from the caret on, groups 0-4 with styles 0-4: "y" (group 2) in style 2's
    // colour, from the caret's column 2 on, one cell after "x".
    setText("ab");
    DXGLfillRect(60, nullptr, 0);
    const uint8_t comp[] = {'x', 0, 'y', 0, 'z', 0, 0, 0}, attr[] = {2, 1, 2};
    INPimeOnComposition(comp, attr, 6, 2);
    step();
    const Box y = inkOf(0xC08040, 0, 24);
    EXPECT_GE(y.l, 30);
    EXPECT_LT(y.r, 40);
    EXPECT_LT(inkOf(0x204080, 0, 24).r, 20);  // "ab" in style 7
    EXPECT_EQ(SCRgetVar(101), 30);            // the display caret with the composition's cursor
    // Source 3 of 0x94: the converted target clause.
    Call().i(-1).i(0x94).i(200).i(3).run(CmdIMMCtrl);
    EXPECT_EQ(SCRvarString(200), "y");
}

TEST_F(TextEntry, AFieldWithoutItsCharacterKeepsItsTextButIsNotDrawn) {
    layout(1, 0, 100);
    Call().i(-1).i(0x90).i(1).s("kept").run(CmdIMMCtrl);
    usualFonts();
    gTextQuality = 1;
    gText.palettes[0][3] = 0x204080;
    DXGLfillRect(60, nullptr, 0);
    setText("x");
    step();
    EXPECT_FALSE(inkOf(0x204080, 0, 40).empty());  // field 0 is drawn
    EXPECT_EQ(unitsOf(gText.entry.fields[1].text), u"kept");
    // Fields and styles outside the tables change nothing.
    const auto before = gText.entry.fields;
    Call().i(-1).i(0x80).i(4).i(1).i(2).run(CmdIMMCtrl);
    Call().i(-1).i(0x81).i(0).i(8).i(1).run(CmdIMMCtrl);
    Call().i(-1).i(0x90).i(-1).s("no").run(CmdIMMCtrl);
    EXPECT_EQ(std::memcmp(&before, &gText.entry.fields, sizeof before), 0);
    Call().i(-1).i(0xFF).i(-1).run(CmdIMMCtrl);
    EXPECT_EQ(gText.entry.fields[0].layout[0], 0);
    EXPECT_EQ(unitsOf(gText.entry.fields[1].text), u"kept");
}

}  // namespace

// A composition limit near the top of the integers still lets the shown composition wrap
// at the field's width, as any limit past the text does.
TEST_F(TextEntry, AHugeCompositionLimitWrapsLikeAnyOther) {
    const auto shownWith = [](int32_t limit) {
        setText("abcd");
        Call().i(-1).i(0x61).i(limit).run(CmdIMMCtrl);
        gPlatform.imeComp.groupLen = {};
        for (int32_t i = 0; i < 10; ++i) {
            gPlatform.imeComp.group[0][size_t(2 * i)] = uint8_t('e' + i);
            gPlatform.imeComp.group[0][size_t(2 * i + 1)] = 0;
        }
        gPlatform.imeComp.groupLen[0] = 20;  // ten units: two past the eight columns
        gPlatform.imeComp.cursor = 20;
        step();
        gPlatform.imeComp.groupLen = {};
        return gText.entry.fields[0].shown;
    };
    const TextLinePos sane = shownWith(200);
    EXPECT_EQ(sane.line, 1);
    for (int32_t limit : {INT32_MAX - 4, INT32_MAX}) {
        const TextLinePos p = shownWith(limit);
        EXPECT_EQ(p.line, sane.line) << limit;
        EXPECT_EQ(p.column, sane.column) << limit;
    }
}
