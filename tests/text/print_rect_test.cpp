// The rectangle printers on the IPA faces: what they borrow comes back, where the lines go,
// the drawing scale, the pen offsets and the work-surface limits.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/shared_state.h"
#include "text/msg_state.h"
#include "text/print_rect.h"
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF00;
constexpr int32_t kTarget = 20;

struct Box {
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    bool empty() const { return r < l; }
};

class Print : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        usualFonts();
        gText.palettes[0][1] = 0x00102030;
        ASSERT_EQ(DXGLcreateSurf(kTarget, 400, 200, kSurfDib), 1);
        DXGLfillRect(kTarget, nullptr, 0);
        gText.curWindowId = 7;
    }
    // Code 24 (Gothic, 20 high), cells 20 wide, lines 24 apart, colour 1, no shadow.
    static TxtPrintBox box(int32_t compose, int32_t dbl = 0, int32_t w = 300, int32_t h = 100) {
        return {kTarget, 0, 0, 10, 20, w, h, compose, 24, 20, 24, dbl, 1, -1, -1, 0, -1};
    }
    // Where ink (neither black nor the work key) lies on the target within rows [y0, y1).
    static Box ink(int32_t y0 = 0, int32_t y1 = 200) {
        Box bx;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                const uint32_t p = pixel(kTarget, x, y);
                if (p == 0 || p == kKey) continue;
                bx.l = std::min(bx.l, x), bx.t = std::min(bx.t, y);
                bx.r = std::max(bx.r, x), bx.b = std::max(bx.b, y);
            }
        return bx;
    }
    static void clear() { DXGLfillRect(kTarget, nullptr, 0); }
};

TEST_F(Print, BorrowedStateComesBackAndExtentsStay) {
    ASSERT_EQ(DXGLcreateSurf(0, 7, 9, kSurfDib), 1);
    SurfRec* surf0 = DXGLsurf(0);
    CharRec* mine = (gScript.charTable[7] = std::make_unique<CharRec>()).get();
    mine->x = 123;
    TextWindow* win = &gText.windows[3];
    gText.curWindow = win;
    gTextQuality = 5;
    gText.defaultTextCode = 11;
    gText.configTextCode = 24;
    TxtPrintBox b = box(1);
    b.code = -3;  // the configured default less 3 * trunc(-3 / 3): code 27, drawn with Mincho's size entry
    b.code = 0;
    TXTprintRectA(b, "%s%d", {"AB", 12});
    EXPECT_EQ(DXGLsurf(0), surf0);
    EXPECT_EQ(SCRcharAt(7), mine);
    EXPECT_EQ(mine->x, 123);
    EXPECT_EQ(gText.curWindow, win);
    EXPECT_EQ(gTextQuality, 5);
    EXPECT_EQ(gText.defaultTextCode, 11);
    EXPECT_FALSE(ink().empty());
    // Rectangle 1 runs from the first pen to the end of the last line: four half cells, one line.
    EXPECT_EQ(gText.extents.r[1].left, 0);
    EXPECT_EQ(gText.extents.r[1].top, 0);
    EXPECT_EQ(gText.extents.r[1].right, 40);
    EXPECT_EQ(gText.extents.r[1].bottom, 24);
}

TEST_F(Print, PrintingLeavesTheMessageExtentsAlone) {
    const TextExtents before{{RECT{1, 2, 3, 4}, RECT{5, 6, 7, 8}}};
    const std::function<void()> printers[] = {
        [] { TXTprintf(box(1), "AB", {}); },
        [] { TXTprintRectA(box(0), "%d", {12}); },
        [] {
            TXTprintRectW(box(1), u"%d\n%d", {12, 34});
        },
    };
    for (size_t i = 0; i < std::size(printers); ++i) {
        gText.msgRect = before;
        printers[i]();
        EXPECT_EQ(std::memcmp(&gText.msgRect, &before, sizeof before), 0) << i;
        EXPECT_GT(gText.extents.r[0].right, 0) << i;  // the page's text extents took the print
    }
    EXPECT_FALSE(ink().empty());
}

TEST_F(Print, ComposeKeysAndCopyDoesNot) {
    TXTprintRectA(box(1), "A");
    const Box composed = ink();
    ASSERT_FALSE(composed.empty());
    EXPECT_GE(composed.l, 10);
    EXPECT_GE(composed.t, 20);
    EXPECT_EQ(pixel(kTarget, 10, 20), 0u);  // the key stays out
    clear();
    TXTprintRectA(box(0), "A");
    EXPECT_EQ(pixel(kTarget, 10, 20), kKey);     // copied as it lies in the work surface
    EXPECT_EQ(pixel(kTarget, 10 + 10, 20), 0u);  // just the extents: one half cell wide
    EXPECT_EQ(pixel(kTarget, 10 + 9, 20 + 23), kKey);
    const Box copied = ink();
    EXPECT_EQ(copied.l, composed.l);
    EXPECT_EQ(copied.t, composed.t);
}

TEST_F(Print, EachLineBreakBreaksOnce) {
    for (const char* br : {"\r", "\n", "\r\n", "\n\r"}) {
        clear();
        TXTprintRectA(box(1), std::string("A") + br + "BB");
        EXPECT_EQ(gText.extents.r[1].bottom, 48) << int(br[0]);
        EXPECT_EQ(gText.extents.r[1].right, 20) << int(br[0]);  // the last line starts at x again
        EXPECT_FALSE(ink(20 + 24, 20 + 48).empty());
        EXPECT_TRUE(ink(20 + 48, 200).empty());
    }
    clear();
    TXTprintRectA(box(1), "A\n\nB");  // two breaks: an empty line between
    EXPECT_EQ(gText.extents.r[1].bottom, 72);
    // A first line longer than the last is shown whole.
    clear();
    TXTprintRectA(box(1), "AAAA\nA");
    EXPECT_GE(ink(20, 44).r, 10 + 30);
}

TEST_F(Print, DoubleResolutionDrawsTwiceAsLargeAndComposesAtHalf) {
    TXTprintRectA(box(0, 0), "\x82\xA0");
    const Box single = ink();
    clear();
    TXTprintRectA(box(0, 1, 100, 20), "\x82\xA0");  // copied: the 200 x 40 work surface as drawn
    const Box twice = ink();
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(twice.empty());
    EXPECT_NEAR(twice.b - twice.t, 2 * (single.b - single.t), 3);
    EXPECT_NEAR(twice.r - twice.l, 2 * (single.r - single.l), 3);
    EXPECT_GE(twice.l, 20);  // at (2 dstX, 2 dstY)
    clear();
    TXTprintRectA(box(1, 1, 100, 20), "\x82\xA0");  // composed through the half-size effect
    const Box half = ink();
    EXPECT_NEAR(half.b - half.t, single.b - single.t, 2);
    EXPECT_NEAR(half.l, single.l, 1);
}

TEST_F(Print, PenOffsetsMoveTheFirstLineOnly) {
    TXTprintRectA(box(1), "A\nA");
    const Box first = ink(0, 44), second = ink(44, 200);
    clear();
    gText.penAdjust = {6, 0};
    gText.penAdjust2 = {0, 3};
    TXTprintRectA(box(1), "A\nA");
    const Box first2 = ink(0, 47), second2 = ink(47, 200);
    EXPECT_EQ(first2.l, first.l + 6);
    EXPECT_EQ(first2.t, first.t + 3);
    EXPECT_EQ(second2.l, second.l);      // back at x
    EXPECT_EQ(second2.t, second.t + 3);  // one line below the first
    EXPECT_EQ(gText.penAdjust2.y, 3);    // the printers read them and leave them
}

TEST_F(Print, WorkSurfaceOutsideItsLimitsPrintsNothing) {
    ASSERT_EQ(DXGLcreateSurf(0, 7, 9, kSurfDib), 1);
    gText.extents.r[1] = {1, 2, 3, 4};
    for (const auto& [w, h, dbl] : {std::tuple{0, 10, 0},
                                    {10, -1, 0},
                                    {4097, 4097, 0},
                                    {2049, 2048, 1},
                                    {INT32_MAX, 1, 0},
                                    {1, INT32_MAX, 1},
                                    {INT32_MAX, INT32_MAX, 1},
                                    {INT32_MIN, INT32_MIN, 1}}) {
        TXTprintRectA(box(1, dbl, w, h), "A");
        TXTprintRectW(box(0, dbl, w, h), u"A");
        EXPECT_TRUE(ink().empty());
        EXPECT_EQ(gText.extents.r[1].right, 3);
        EXPECT_EQ(DXGLsurf(0)->width, 7);
    }
}

TEST_F(Print, ASideMayBeLongWhileTheAreaFitsTheLimit) {
    for (const auto& [w, h, dbl] :
         {std::tuple{300, 8000, 0}, {300, 4000, 1}, {8000, 100, 0}, {4096, 4096, 0}, {2048, 2048, 1}}) {
        clear();
        TXTprintRectA(box(1, dbl, w, h), "A");
        EXPECT_FALSE(ink().empty()) << w << " x " << h;
    }
}

TEST_F(Print, WideTextDrawsAsItsEightBitTwin) {
    TXTprintRectA(box(0), "%d\x96\xBC\x91\x4F", {42});  // 42名前
    std::vector<uint32_t> a(400 * 200);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 400; ++x) a[size_t(y * 400 + x)] = pixel(kTarget, x, y);
    clear();
    TXTprintRectW(box(0), u"%d\u540D\u524D", {42});
    int32_t diff = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 400; ++x) diff += a[size_t(y * 400 + x)] != pixel(kTarget, x, y);
    EXPECT_EQ(diff, 0);
    EXPECT_FALSE(ink().empty());
}

// Text of one colour composed at half size leaves the target as the same text does when a
// blank cell ("#" ending a line) sends it the other way, through the keyed work surface: over
// a target of random pixels, with lines that overlap and lines past the work surface's edges,
// cells of every even width, the key's own colour as ink, and both printers. The blank cell
// ends a line shorter than the first, so the box of the extents stays as it was.
TEST_F(Print, OneColourComposesAsThroughTheKeyedWorkSurface) {
    std::mt19937 rng(31);
    auto in = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    const char* const units[] = {"A", "W", "g", "j", "@", "i", "\x96\xBC", "\x82\xA0", "\x81\xA1"};
    const char16_t* const unitsW[] = {u"A", u"W", u"g", u"j", u"@", u"i", u"\u540D", u"\u3042", u"\u25A0"};
    constexpr int32_t kOther = 21;
    ASSERT_EQ(DXGLcreateSurf(kOther, 400, 200, kSurfDib), 1);
    for (int round = 0; round < 240; ++round) {
        const uint32_t colours[] = {0x00102030, 0x0000FF00, 0x00FFFFFF, uint32_t(rng()) & 0xFFFFFF};
        gText.palettes[0][1] = colours[in(0, 3)];
        const int32_t firstCells = in(3, 14);
        std::vector<std::vector<int32_t>> lines(size_t(in(1, 4)));
        for (size_t l = 0; l < lines.size(); ++l) {
            // The first line the longest: each other one at least a cell shorter.
            const int32_t cells = l == 0 ? firstCells : in(0, firstCells - 2);
            for (int32_t used = 0; used < cells;) {
                const int32_t u = in(0, 8);
                const int32_t w = u >= 6 ? 2 : 1;
                if (used + w > cells) continue;
                lines[l].push_back(u);
                used += w;
            }
        }
        // The blank ends a line that has ink: an empty line adds nothing to the extents, a blank does.
        if (lines.size() == 1 || lines.back().empty()) lines.push_back({5});
        std::string text, blank;
        std::u16string textW, blankW;
        for (size_t l = 0; l < lines.size(); ++l) {
            for (int32_t u : lines[l]) text += units[u], textW += unitsW[u];
            if (l + 1 < lines.size()) text += '\n', textW += u'\n';
        }
        blank = text + "#", blankW = textW + u"#";
        // Sizes that come again, so that a print finds what the one before it left.
        TxtPrintBox b = in(0, 3) == 0 ? box(1, 1, in(40, 300), in(15, 100)) : box(1, 1, 150, 60);
        b.x = in(-30, 60), b.y = in(-20, 40), b.dstX = in(-20, 60), b.dstY = in(-15, 60);
        b.cellW = in(0, 2) == 0 ? -1 : 2 * in(4, 15);
        b.lineH = in(0, 2) == 0 ? -1 : in(4, 30);
        for (const bool wide : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (wide ? " W" : " A") + " text " + text);
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < 400; ++x) {
                    const uint32_t v = uint32_t(rng());
                    std::memcpy(DXGLlock(kTarget, 1) + y * DXGLsurf(kTarget)->pitch + x * 4, &v, 4);
                    std::memcpy(DXGLlock(kOther, 1) + y * DXGLsurf(kOther)->pitch + x * 4, &v, 4);
                }
            TxtPrintBox other = b;
            other.target = kOther;
            if (wide) {
                TXTprintRectW(b, u"%s", {textW.c_str()});
            } else {
                TXTprintRectA(b, "%s", {text.c_str()});
            }
            const RECT extents = gText.extents.r[0];  // the box composed; r[1] ends at the blank
            const RECT inked = gText.ink;
            if (wide) {
                TXTprintRectW(other, u"%s", {blankW.c_str()});
            } else {
                TXTprintRectA(other, "%s", {blank.c_str()});
            }
            ASSERT_EQ(std::memcmp(&gText.extents.r[0], &extents, sizeof extents), 0);
            ASSERT_EQ(std::memcmp(&gText.ink, &inked, sizeof inked), 0);
            int32_t wrong = 0;
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < 400; ++x) wrong += pixel(kTarget, x, y) != pixel(kOther, x, y);
            ASSERT_EQ(wrong, 0);
        }
    }
}

}  // namespace

// The work surface outlives a print: nothing of an earlier print shows in a later one, in any
// mode of the printers: not a larger print, its shadow rings (left of its pen too), nor the ink
// of glyphs drawn past their cells and so past the print's extents.
TEST_F(Print, NothingOfTheLastPrintShowsInTheNext) {
    auto snapshot = [] {
        std::vector<uint32_t> px;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 400; ++x) px.push_back(pixel(kTarget, x, y));
        return px;
    };
    struct Mode {
        int32_t compose, dbl;
        bool wide;
    };
    struct Earlier {
        int32_t x, cellW;
        const char* a;
        const char16_t* w;
    };
    for (const Mode m : {Mode{1, 0, false}, Mode{0, 0, false}, Mode{1, 1, false}, Mode{0, 1, false}, Mode{1, 0, true},
                         Mode{1, 1, true}}) {
        for (const Earlier e :
             {Earlier{0, 20, "WWWWWWWW\nWWWW@@@@", u"WWWWWWWW\nWWWW@@@@"}, Earlier{8, 4, "WWWWWWWW", u"WWWWWWWW"}}) {
            auto print = [&](const TxtPrintBox& b, const char* a, const char16_t* w) {
                if (m.wide) TXTprintRectW(b, w);
                else TXTprintf(b, a, {});
            };
            TxtPrintBox later = box(m.compose, m.dbl);
            TxtPrintBox earlier = later;
            earlier.x = e.x, earlier.cellW = e.cellW;
            earlier.ringFirst = 0, earlier.ringLast = 12, earlier.shadowColour = 2;
            clear();
            print(later, "iiii", u"iiii");
            const std::vector<uint32_t> alone = snapshot();
            print(earlier, e.a, e.w);
            clear();
            print(later, "iiii", u"iiii");
            EXPECT_TRUE(snapshot() == alone)
                << "compose " << m.compose << ", dbl " << m.dbl << ", wide " << m.wide << ", after " << e.a;
        }
    }
}
