// The formatter's corners where the system's formatter differs from ISO C, through both
// printers: RegPrintf by the text it stores, SPrintf by the pixels it draws, against the same
// text printed as a plain literal.
#include <string>
#include <variant>
#include <vector>

#include "script/blocks.h"
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

using Arg = std::variant<int32_t, std::string>;

struct Case {
    const char* fmt;
    std::vector<Arg> args;
    std::string want;  // from both printers
};

const Case kCases[] = {
    // Precision 0, or a period alone, is precision 1.
    {"[%.0d][%.d][%.0u][%.0x][%.0X][%.0i]", {0, 0, 0, 0, 0, 0}, "[0][0][0][0][0][0]"},
    {"[%5.0d]", {0}, "[    0]"},
    {"[%.0d][%.1d]", {7, 0}, "[7][0]"},
    // The '0' flag pads with zeros whatever the precision.
    {"[%08.3d]", {42}, "[00000042]"},
    {"[%06.2x]", {255}, "[0000ff]"},
    {"[%08.3d]", {-42}, "[-0000042]"},
    {"[%-08.3d]", {42}, "[042     ]"},  // '-' still pads with blanks on the right
    {"[%-05d]", {42}, "[42   ]"},
    // and every value, text and characters too.
    {"[%05s][%03c]", {"ab", 'q'}, "[000ab][00q]"},
    // '#' prefixes hexadecimal values, zero too.
    {"[%#x][%#X]", {0, 0}, "[0x0][0X0]"},
    {"[%#06x][%#.0x]", {0, 0}, "[0x0000][0x0]"},
    {"[%#d]", {0}, "[0]"},  // not hexadecimal: no prefix
    // A %c of 0 ends its piece: the literal text after it adds nothing.
    {"[%cX%d]", {0, 5}, "[5]"},
    {"[%3cX]", {0}, "[  "},
    // A string precision is its most bytes, whole characters only; 0 prints nothing.
    {"[%.0s][%.s][%.1s]", {"ab", "ab", "ab"}, "[][][a]"},
    {"[%.3s]", {"\x82\xA0\x82\xA2"}, "[\x82\xA0]"},
};

template <class C>
C& push(C& call, const std::vector<Arg>& args) {
    for (const Arg& a : args) {
        if (const int32_t* v = std::get_if<int32_t>(&a)) call.i(*v);
        else call.s(std::get<std::string>(a));
    }
    return call;
}

class FormatCorners : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        usualFonts();
        gText.palettes[0][1] = 0x00102030;
        gText.curWindowId = 7;
    }
    // SPrintf of fmt onto a fresh 400 x 40 surface with Gothic 20 x 10 cells, colour 1.
    static void sprintf(int32_t surf, const std::string& fmt, const std::vector<Arg>& args) {
        EXPECT_EQ(DXGLcreateSurf(surf, 400, 40, kSurfDib), 1);
        DXGLfillRect(surf, nullptr, 0);
        textfx::Call c;
        c.i(surf).i(400).i(40).i(0).i(0).i(24).i(-1).i(-1).i(1).i(-1).i(-1).i(0).i(-1).s(fmt);
        push(c, args).run(CmdSPrintf);
    }
    static std::string regPrintf(const std::string& fmt, const std::vector<Arg>& args) {
        textfx::Call c;
        c.i(3000).i(8).s(fmt);
        push(c, args).run(CmdRegPrintf);
        return SCRvarString(3000);
    }
    // The same pixels on both surfaces, and some ink where there is text.
    static void samePixels(int32_t a, int32_t b, bool inked) {
        int32_t differ = 0, ink = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                differ += pixel(a, x, y) != pixel(b, x, y);
                ink += pixel(a, x, y) != 0;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(ink > 0, inked);
    }
};

// A literal format printing text as it stands.
std::string literal(const std::string& text) {
    std::string f;
    for (const char ch : text) f += ch == '%' ? std::string("%%") : std::string(1, ch);
    return f;
}

TEST_F(FormatCorners, BothPrintersAgree) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fmt);
        gScript.vars.fill(0);
        EXPECT_EQ(regPrintf(c.fmt, c.args), c.want);
        sprintf(20, c.fmt, c.args);
        sprintf(21, literal(c.want), {});
        samePixels(20, 21, true);
    }
}

// "%f%%abc": each printer cuts its format its own way. RegPrintf's pieces run to the next '%',
// so the doubled '%' is a piece of its own; SPrintf's segment runs to the next '%' that is not
// one of a doubled pair, so the 'f' segment takes the text with it.
TEST_F(FormatCorners, AnUnknownLetterBeforeADoubledPercent) {
    EXPECT_EQ(regPrintf("%f%%abc", {}), "%abc");
    EXPECT_EQ(regPrintf("%f%%abc%d", {3}), "%abc3");
    sprintf(20, "%f%%abc", {});
    sprintf(21, "", {});
    samePixels(20, 21, false);
    sprintf(20, "%f%%abc%d", {3});
    sprintf(21, "3", {});
    samePixels(20, 21, true);
}

}  // namespace
