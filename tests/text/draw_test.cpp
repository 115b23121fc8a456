// The text drawers on the IPA faces: units and advances, shadows, backgrounds, marks,
// glyphs, extents and name plates, each checked against the fonts drawing the expected
// characters at the expected places.
#include <filesystem>

#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

using textfx::Call;

constexpr uint32_t kKey = 0xFF00FF00;

// Tests here set up a window on surface 10, build the expected picture on surface 900 with
// refStart and ref, run a text drawer and compare the two with same(). Calls of ref have to follow
// the drawer's own pass order, since later characters paint over earlier ones.
class Draw : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        usualFonts();
        auto& p = gText.palettes[0];
        p[1] = 0x00102030;  // text
        p[2] = 0x00A0B0C0;  // shadow
        p[3] = 0x00C00000;  // ruby
        p[4] = 0x00004080;  // background
        p[0] = 0x00050505;
    }
    // The reference: characters drawn straight with the fonts into surface 900 of the same size.
    void refStart(int32_t surf) {
        const SurfRec* r = DXGLsurf(surf);
        ASSERT_EQ(DXGLcreateSurf(900, r->width, r->height, kSurfDib), 1);
        DXGLfillRect(900, nullptr, kKey);
    }
    void ref(int32_t font, std::string_view text, int32_t x, int32_t y, uint32_t colour, bool opaque = false,
             uint32_t bg = 0) {
        // The fonts write straight into the locked pixels, past the text drawers, so the
        // expectation does not depend on the code being tested. The font is an index as
        // TXTfontOfCode returns it, not a text code, and x and y are surface pixels.
        SurfRec* r = DXGLsurf(900);
        host::FontTarget t{DXGLlockRec(r, 1), r->width, r->height, r->pitch};
        host::current().fonts->drawA(font, text, t, x, y, {colour, opaque, bg});
    }
    static bool same(int32_t a, int32_t b) {
        const SurfRec* ra = DXGLsurf(a);
        const SurfRec* rb = DXGLsurf(b);
        // Width and height are compared first because the byte count is taken from a alone. The
        // whole buffer counts, the top byte of the pixels included, so a picture that merely looks
        // alike does not pass.
        return ra->width == rb->width && ra->height == rb->height &&
               std::memcmp(DXGLlockRec(DXGLsurf(a), 1), DXGLlockRec(DXGLsurf(b), 1), size_t(ra->byteSize)) == 0;
    }
    static int32_t font(int32_t code, bool twice = false) { return TXTfontOfCode(code, twice); }
};

TEST_F(Draw, UnitsAndAdvances) {
    struct Drawn {
        std::string bytes;
        int32_t dx;
    };
    // A half-width unit counts one cell and advances by (cellW + 1) / 2 times the scale; a
    // full-width one counts two. For cellW 25 the half is 13, so scale 2 moves the pen by 26, not
    // 25: the rounding comes before the scaling.
    struct Case {
        std::string text;
        int32_t scale, cellW, advance, cells;
        std::vector<Drawn> drawn;
    } cases[] = {
        {"A", 1, 20, 10, 1, {{"A", 0}}},
        {"\x82\xA0", 1, 20, 20, 2, {{"\x82\xA0", 0}}},
        {"\\#", 1, 20, 10, 1, {{"#", 0}}},
        {"#x", 1, 20, 10, 1, {{"x", 0}}},  // no glyph: the next byte as a half-width character
        {"\x95\x5C"
         "A",
         1,
         20,
         30,
         3,
         {{"\x95\x5C", 0}, {"A", 20}}},  // trail byte 0x5C
        {"\x83\x5C\\\\", 1, 20, 30, 3, {{"\x83\x5C", 0}, {"\\", 20}}},
        {"A\x82\xA0"
         "B",
         1,
         20,
         40,
         4,
         {{"A", 0}, {"\x82\xA0", 10}, {"B", 30}}},
        {"\x82", 1, 20, 10, 1, {{"\x82", 0}}},  // a lead byte at the end stands alone
        {"#", 1, 20, 10, 1, {}},                // '#' and '\\' pair with the terminator: a blank cell
        {"A\\", 1, 20, 20, 2, {{"A", 0}}},
        {"", 1, 20, 0, 0, {}},
        {"A", 2, 24, 24, 1, {{"A", 0}}},
        {"\x82\xA0", 2, 24, 48, 2, {{"\x82\xA0", 0}}},
        {"A", 2, 25, 26, 1, {{"A", 0}}},
        {"A", 1, 25, 13, 1, {{"A", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at scale " + std::to_string(c.scale));
        TextWindow& w = window(3, 10, 200, 100, 24, 0, 0);
        CharRec& ch = *gScript.charTable[3];
        ch.extMode = c.scale == 2 ? 18 : 0;
        // The source offset shifts the drawing but not the pen: characters land at 5 + 11 = 16 and
        // 7 + 13 = 20, while penX and penY are checked without it.
        ch.srcX = 5;
        ch.srcY = 7;
        w.cur.cellW = c.cellW;
        w.penX = 11;
        w.penY = 13;
        w.column = 2;
        gText.msgRect = gText.extents = {};
        refStart(10);
        for (const Drawn& p : c.drawn) ref(font(24, c.scale == 2), p.bytes, 16 + p.dx, 20, 0x00102030);
        TXTdrawA(c.text);
        EXPECT_EQ(w.penX, 11 + c.advance);
        EXPECT_EQ(w.penY, 13);
        EXPECT_EQ(w.column, 2 + c.cells);
        EXPECT_TRUE(same(10, 900));
        if (c.text.empty()) {
            EXPECT_EQ(gText.msgRect.r[0].bottom, 0);
        } else {
            // Extents are kept in unscaled units. With scale 2 and cellW 25 the pen ends at 11 +
            // 26 = 37, so right is 37 / 2 = 18 and bottom is 13 / 2 + 40 = 46, where 40 is the
            // line height.
            EXPECT_EQ(gText.msgRect.r[0].right, (11 + c.advance) / c.scale);
            EXPECT_EQ(gText.msgRect.r[0].bottom, 13 / c.scale + 40);
        }
    }
}

TEST_F(Draw, ExtentsGrowAsBoxAndReadingOrderEnds) {
    TextWindow& w = window(3, 10, 300, 200, 24);
    w.penX = 50;
    w.penY = 60;
    // r[0] is the bounding box, r[1] runs from where the reading starts to where it ends. Both
    // begin as an empty rectangle at the pen; left at zero they would stretch the box to the
    // corner (0, 0).
    gText.msgRect.r[0] = gText.msgRect.r[1] = RECT{50, 60, 50, 60};
    gText.extents = gText.msgRect;
    TXTdrawA("AB");
    EXPECT_EQ(gText.msgRect.r[0].left, 50);
    EXPECT_EQ(gText.msgRect.r[0].top, 60);
    EXPECT_EQ(gText.msgRect.r[0].right, 70);
    EXPECT_EQ(gText.msgRect.r[0].bottom, 100);
    EXPECT_EQ(gText.msgRect.r[1].right, 70);
    EXPECT_EQ(gText.msgRect.r[1].bottom, 100);
    w.penX = 10;  // a line below, starting further left
    w.penY = 100;
    TXTdrawA("C");
    EXPECT_EQ(gText.msgRect.r[0].left, 10);
    EXPECT_EQ(gText.msgRect.r[0].right, 70);
    EXPECT_EQ(gText.msgRect.r[0].bottom, 140);
    EXPECT_EQ(gText.msgRect.r[1].left, 50);   // the start stays the first text's
    EXPECT_EQ(gText.msgRect.r[1].right, 20);  // the end is the last text's
    EXPECT_EQ(gText.msgRect.r[1].bottom, 140);
    EXPECT_EQ(std::memcmp(&gText.msgRect, &gText.extents, sizeof gText.msgRect), 0);
    w.penX = 0;
    w.penY = 20;
    w.rubyLineH = 16;
    std::memcpy(w.mark, "\x81\x45", 3);
    // This text begins at y 20, above the recorded start at 60, so here the start does move, to
    // (0, 20). The mark row raises the box alone, to 20 - 16 = 4.
    TXTdrawA("D");
    EXPECT_EQ(gText.msgRect.r[0].top, 4);  // raised by the mark
    EXPECT_EQ(gText.msgRect.r[1].top, 20);
    EXPECT_EQ(gText.msgRect.r[1].left, 0);
}

TEST_F(Draw, ShadowRingsOutlineAndBackground) {
    // The table is ordered by distance, in square rings starting at 0, 8, 24 and 48: 8, 16, 24 and
    // 32 offsets, 80 together. Another order would change what a given range from ringFirst to
    // ringLast draws.
    EXPECT_EQ(gShadowRingOffsets[0].dx, 1);
    EXPECT_EQ(gShadowRingOffsets[0].dy, 1);
    EXPECT_EQ(gShadowRingOffsets[7].dx, 0);
    EXPECT_EQ(gShadowRingOffsets[7].dy, 1);
    EXPECT_EQ(gShadowRingOffsets[8].dx, 2);
    EXPECT_EQ(gShadowRingOffsets[24].dx, 3);
    EXPECT_EQ(gShadowRingOffsets[48].dy, 4);
    EXPECT_EQ(gShadowRingOffsets[79].dx, 3);
    EXPECT_EQ(gShadowRingOffsets[79].dy, 4);
    struct Case {
        int32_t first, last, background, scale;
    } cases[] = {{0, 0, -1, 1}, {0, 7, -1, 1}, {0, 7, -1, 2},   {-1, 7, -1, 1},
                 {0, 0, 4, 1},  {-1, 0, 4, 1}, {78, 500, -1, 1}};
    // A first of -1 turns the shadow off whatever last says, and a last of 500 is cut to the final
    // entry 79, so the case 78 to 500 draws two shadows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " bg " + std::to_string(c.background));
        TextWindow& w = window(3, 10, 200, 100, 24, 0, 0, 1);
        gScript.charTable[3]->extMode = c.scale == 2 ? 18 : 0;
        w.style.shadow = 2;
        w.style.ringFirst = c.first;
        w.style.ringLast = c.last;
        w.style.background = c.background;
        w.penX = 20;
        w.penY = 20;
        refStart(10);
        const int32_t f = font(24, c.scale == 2);
        const bool shadows = c.first >= 0;
        const uint32_t bg = 0x00004080;
        for (int32_t k = c.first; shadows && k <= std::min(c.last, 79); ++k)
            ref(f, "\x82\xA0", 20 + c.scale * gShadowRingOffsets[size_t(k)].dx,
                20 + c.scale * gShadowRingOffsets[size_t(k)].dy, 0x00A0B0C0, c.background != -1, bg);
        // The background is filled by the first pass that runs. With a shadow that is the shadow
        // pass, since an opaque main character would wipe out the shadow under it; without one the
        // main character fills it.
        ref(f, "\x82\xA0", 20, 20, 0x00102030, c.background != -1 && !shadows, bg);
        TXTdrawA("\x82\xA0");
        EXPECT_TRUE(same(10, 900));
        EXPECT_EQ(w.penX, 20 + 20 * c.scale);
    }
}

TEST_F(Draw, EmphasisMarkIsCentredAboveEachCharacter) {
    TextWindow& w = window(3, 10, 200, 100, 24);
    w.cur.cellW = 24;
    w.rubyCode = 18;
    w.rubyCellW = 12;
    w.rubyLineH = 16;
    w.rubyStyle.colour = 3;
    w.rubyStyle.background = -1;
    std::memcpy(w.mark, "\x81\x45", 3);  // ・
    w.penX = 30;
    w.penY = 40;
    // The marks sit rubyLineH above the pen, at 40 - 16 = 24, and 54 is the pen after the first
    // cell of 24. Centring sets the width of the unit drawn, 24 or 12, against rubyCellW.
    refStart(10);
    ref(font(18), "\x81\x45", 30 + 6, 24, 0x00C00000);  // (24 - 12) / 2
    ref(font(24), "\x82\xA0", 30, 40, 0x00102030);
    ref(font(18), "\x81\x45", 54 + 0, 24, 0x00C00000);  // half width: (12 - 12) / 2
    ref(font(24), "A", 54, 40, 0x00102030);
    TXTdrawA(
        "\x82\xA0"
        "A");
    EXPECT_TRUE(same(10, 900));
}

TEST_F(Draw, AMarkWhoseFontWasNotCreatedIsDrawnInTheMainFont) {
    TextWindow& w = window(3, 10, 200, 100, 24);
    Call().i(0).i(0x131).i(40).i(0).i(5).run(CmdFontCtrl);
    w.rubyCode = 40;  // mapped to a size entry no font was made for
    // Font 0 here means that the code has no font of its own. Main text in such a code goes to
    // font 0, but a mark falls back to the font of the window's main code, hence font(24) in the
    // reference.
    ASSERT_EQ(font(40), 0);
    w.rubyCellW = 12;
    w.rubyLineH = 16;
    w.rubyStyle.colour = 3;
    w.rubyStyle.background = -1;
    std::memcpy(w.mark, "\x81\x45", 3);
    w.penX = 30;
    w.penY = 40;
    refStart(10);
    ref(font(24), "\x81\x45", 30 + 4, 24, 0x00C00000);  // (20 - 12) / 2
    ref(font(24), "\x82\xA0", 30, 40, 0x00102030);
    TXTdrawA("\x82\xA0");
    EXPECT_TRUE(same(10, 900));
}

TEST_F(Draw, ColoursOutsideThePaletteTakeEntryZero) {
    TextWindow& w = window(3, 10, 100, 60, 24);
    w.style.colour = 300;
    refStart(10);
    ref(font(24), "W", 0, 0, 0x00050505);
    TXTdrawA("W");
    EXPECT_TRUE(same(10, 900));
    // Colour 1 is inside the range, so the zero in palette 3 is drawn as it stands, without a
    // fallback to palette 0. The first W is still on the surface, so the reference repeats it and
    // puts the second at pen 10.
    gText.curPalette = 3;  // all zero
    w.style.colour = 1;
    refStart(10);
    ref(font(24), "W", 0, 0, 0x00050505);
    ref(font(24), "W", 10, 0, 0);
    TXTdrawA("W");
    EXPECT_TRUE(same(10, 900));
}

TEST_F(Draw, UnsetCodesDrawWithTheDefaultFont) {
    for (int32_t code : {40, 70}) {  // 40: map entry unset by the clear; 70: no such code
        TextWindow& w = window(3, 10, 100, 60, 24);
        w.code = code;
        w.penX = 0;  // TSet keeps the pen of the last round
        refStart(10);
        ref(0, "A", 0, 0, 0x00102030);
        ref(0, "b", 10, 0, 0x00102030);
        TXTdrawA("Ab");
        EXPECT_TRUE(same(10, 900)) << code;
    }
}

TEST_F(Draw, NoCharacterOrSurfaceMovesThePenOnly) {
    TextWindow& w = window(3, 10, 100, 60, 24);
    // The supports are taken away one after another: surface, character, window. The pen has to go
    // on moving as long as there is a window, so that layout does not depend on whether drawing
    // was possible; the last call just has to return.
    DXGLfreeSurf(10);
    TXTdrawA("AB");
    EXPECT_EQ(w.penX, 20);
    EXPECT_EQ(DXGLsurf(10), nullptr);  // nothing made of unknown size
    EXPECT_EQ(gText.msgRect.r[0].right, 20);
    gScript.charTable[3].reset();
    TXTdrawA("\x82\xA0");
    EXPECT_EQ(w.penX, 40);
    gText.curWindow = nullptr;
    TXTdrawA("A");
}

TEST_F(Draw, OtherSurfaceKindsBecomeDibSectionsInTheColourKey) {
    window(3, 10, 100, 60, 24);
    ASSERT_EQ(DXGLcreateSurf(10, 100, 60, kSurfHeap), 1);
    // A filler different from both the key and the text colour: the far corner showing the key
    // afterwards proves that the new surface starts cleared and does not inherit these pixels.
    DXGLfillRect(10, nullptr, 0x12345678);
    TXTdrawA("A");
    EXPECT_TRUE(DXGLsurf(10)->flags & kSurfDib);
    EXPECT_EQ(pixel(10, 99, 59), kKey);
    EXPECT_GT(count(10, 0x00102030), 0);
}

TEST_F(Draw, UnitsOfUtf16Text) {
    TextWindow& w = window(3, 10, 200, 60, 24);
    refStart(10);
    TXTdrawW(u"A\u3042\uFF71\\#");  // half, full, half-width katakana, escaped '#'
    EXPECT_EQ(w.penX, 10 + 20 + 10 + 10);
    EXPECT_EQ(w.column, 5);
    ref(font(24), "A", 0, 0, 0x00102030);
    ref(font(24), "\x82\xA0", 10, 0, 0x00102030);
    ref(font(24), "\xB1", 30, 0, 0x00102030);
    ref(font(24), "#", 40, 0, 0x00102030);
    EXPECT_TRUE(same(10, 900));
    TXTdrawW(u"#");  // with the terminator: one blank cell
    TXTdrawW(u"\\");
    EXPECT_EQ(w.penX, 50 + 20);
    EXPECT_EQ(w.column, 7);
    EXPECT_TRUE(same(10, 900));
    TXTdrawW(u"\U0001F600");
    EXPECT_EQ(w.column, 9);  // a surrogate pair: one full-width unit
}

// Adds a handmade glyph set: glyph 0 is mapped for size entry 0 in every slot, glyph 1 for size
// entry 0 in slot 0, and glyph 2, which shares its first byte with glyph 0, for size entry 1 in
// slot 1.
class Glyphs : public Draw {
protected:
    void SetUp() override {
        Draw::SetUp();
        // Opening a set comes first: it empties the glyph tables and loads its own picture into
        // surface 50, so blocks painted before it could be replaced.
        Call().i(0).i(0x200).i(50).s("glyphs").run(CmdFontCtrl);  // a new, empty set
        // Glyph picture 50: cell 0 a red 6 x 8 block at (0, 0) and its shadow variant a blue
        // one at (8, 0); cell 1 green with a pink (key) column.
        ASSERT_EQ(DXGLcreateSurf(50, 32, 8, 0), 1);
        const RECT red{0, 0, 6, 8}, blue{8, 0, 14, 8}, green{16, 0, 22, 8}, hole{16, 0, 17, 8};
        DXGLfillRect(50, &red, 0xFFFF0000);
        DXGLfillRect(50, &blue, 0xFF0000FF);
        DXGLfillRect(50, &green, 0xFF00FF80);
        DXGLfillRect(50, &hole, kKey);
        gText.glyphPicSurface = 50;
        // The arguments after 0x210 begin with the cell; the third picks the variant, 1 being the
        // shadow, and x, y, width and height follow. Cell 1 uses the same rectangle for both
        // variants.
        Call().i(0).i(0x210).i(0).i(0).i(0).i(0).i(0).i(6).i(8).i(0).i(0).run(CmdFontCtrl);
        Call().i(0).i(0x210).i(0).i(0).i(1).i(8).i(0).i(6).i(8).i(0).i(0).run(CmdFontCtrl);
        Call().i(0).i(0x210).i(1).i(0).i(0).i(16).i(0).i(6).i(8).i(0).i(0).run(CmdFontCtrl);
        Call().i(0).i(0x210).i(1).i(0).i(1).i(16).i(0).i(6).i(8).i(0).i(0).run(CmdFontCtrl);
        // The last number is the glyph's width in half-width cells: 2 and 3 give advances of 20
        // and 30 at a cell width of 20.
        Call().i(0).i(0x220).i(0).s("g").i(0).i(2).run(CmdFontCtrl);
        Call().i(0).i(0x220).i(1).s("hello").i(1).i(3).run(CmdFontCtrl);
        Call().i(0).i(0x220).i(2).s("g").i(1).i(3).run(CmdFontCtrl);
        Call().i(0).i(0x221).i(0).i(0).i(-1).i(0).run(CmdFontCtrl);  // every slot of size entry 0
        Call().i(0).i(0x221).i(1).i(0).i(0).i(1).run(CmdFontCtrl);
        Call().i(0).i(0x221).i(2).i(1).i(1).i(1).run(CmdFontCtrl);
    }
};

TEST_F(Glyphs, FindByFirstByteAndFont) {
    EXPECT_STREQ(gText.glyphChars[1].text, "hel");  // cut to three bytes
    for (int32_t s = 0; s < 16; ++s) EXPECT_EQ(gText.glyphMap[0][0][size_t(s)], 0);
    EXPECT_EQ(gText.glyphMap[1][0][1], -1);
    EXPECT_EQ(TXTfindGlyph("g", 0, 0), 0);
    EXPECT_EQ(TXTfindGlyph("g", 1, 1), 2);  // glyph 0 does not exist for that font
    EXPECT_EQ(TXTfindGlyph("h", 0, 0), 1);
    EXPECT_EQ(TXTfindGlyph("h", 1, 0), -1);
    EXPECT_EQ(TXTfindGlyph("", 0, 0), -1);
    EXPECT_EQ(TXTfindGlyphW(u"g", 0, 0), 0);
}

TEST_F(Glyphs, TintedOrOwnColoursThroughTheMainTasksBorrowedRecord) {
    CharRec* mainTask = SCRcharAlloc(kMainTask);
    // Recognisable values in several fields, then a full copy: drawing a glyph borrows this
    // record, and a field not put back would show in the memcmp below.
    mainTask->pc = 77;
    mainTask->msgPos = 5;
    mainTask->x = 123;
    std::strcpy(mainTask->moduleName, "story");
    const CharRec before = *mainTask;
    gScript.curTask = mainTask;
    TextWindow& w = window(3, 10, 100, 40, 24, 0, 0, 1);
    w.style.shadow = 2;
    w.penX = 10;
    w.penY = 10;
    TXTdrawA("#g#h");
    EXPECT_EQ(gScript.charTable[kMainTask].get(), mainTask);  // set aside and back, never freed
    EXPECT_EQ(std::memcmp(mainTask, &before, sizeof before), 0);
    EXPECT_EQ(w.penX, 10 + 20 + 30);
    EXPECT_EQ(w.column, 5);
    // Glyph 0 at (10, 10): painted in the text colour; its shadow variant at (11, 11) in the
    // shadow colour.
    EXPECT_EQ(pixel(10, 10, 10) & 0xFFFFFF, 0x102030u);
    // Shadow alone: the main block covers x 10 to 15 and y 10 to 17, and its shadow, one pixel
    // further on, reaches x 16 and y 18.
    EXPECT_EQ(pixel(10, 16, 18) & 0xFFFFFF, 0xA0B0C0u);
    // Glyph 1 keeps its colours in the main pass, not in the shadow pass; its key column is
    // not drawn.
    EXPECT_EQ(pixel(10, 31, 10) & 0xFFFFFF, 0x00FF80u);
    EXPECT_EQ(pixel(10, 30, 10), kKey);
    EXPECT_EQ(pixel(10, 36, 18) & 0xFFFFFF, 0xA0B0C0u);
    gScript.curTask = nullptr;
}

TEST_F(Glyphs, GlyphPictureReloadsAndUnloads) {
    Call().i(0).i(0x2FF).run(CmdFontCtrl);
    EXPECT_EQ(DXGLsurf(50), nullptr);
    TXTunloadGlyphPic();
    window(3, 10, 100, 40, 24);
    TXTdrawA("#g");  // the picture is missing: its load fails and nothing is drawn from it
    EXPECT_EQ(count(10, kKey), 100 * 40);
    Call().i(0).i(0x200).i(50).s(std::string(400, 'n')).run(CmdFontCtrl);
    EXPECT_EQ(std::strlen(gText.glyphPicFile.data()), 259u);
    EXPECT_EQ(TXTfindGlyph("g", 0, 0), -1);  // a new set starts empty
}

TEST_F(Glyphs, NewSetReplacesTheSurfacesPictureAndDrawingReloadsIt) {
    testkit::TempDir game;
    std::filesystem::create_directories(game / "Graph");
    std::filesystem::copy_file(testkit::sourceDir() / "tests/data/chars/Graph/ball.png", game / "Graph" / "ball.png");
    const std::string savedDir = gPlatform.moduleDir;
    // Pictures are looked up under moduleDir, so it is pointed at the temporary directory with its
    // own Graph folder; the old value goes back at the end for the tests that follow.
    gPlatform.moduleDir = game.path().string();
    ASSERT_EQ(DXGLcreateSurf(50, 4, 4, 0), 1);
    Call().i(0).i(0x200).i(50).s("ball").run(CmdFontCtrl);
    ASSERT_NE(DXGLsurf(50), nullptr);
    const int32_t w = DXGLsurf(50)->width;
    EXPECT_GT(w, 4);
    Call().i(0).i(0x220).i(0).s("b").i(0).i(2).run(CmdFontCtrl);
    Call().i(0).i(0x221).i(0).i(0).i(0).i(0).run(CmdFontCtrl);
    // Unloading drops the picture but keeps the glyph and its map entry, which is why drawing can
    // still find the glyph and bring the file back.
    Call().i(0).i(0x2FF).run(CmdFontCtrl);
    EXPECT_EQ(DXGLsurf(50), nullptr);
    window(3, 10, 100, 40, 24);
    TXTdrawA("#b");
    ASSERT_NE(DXGLsurf(50), nullptr);  // loaded again by the glyph drawn
    EXPECT_EQ(DXGLsurf(50)->width, w);
    gPlatform.moduleDir = savedDir;
}

class NamePlates : public Draw {
protected:
    void SetUp() override {
        Draw::SetUp();
        Call c;
        // Speaker 0 gets its names through the command: the first pair is a name of three
        // characters with a reading of one, and the six empty strings leave the other three pairs
        // empty.
        c.i(0).i(5).i(0x81).i(1).i(2).i(3).i(2).s("\x82\xA0\x82\xA2\x82\xA4").s("\x82\xA0");
        for (int i = 0; i < 6; ++i) c.s("");
        c.run(CmdVoiceChrSet);
    }
    TextWindow& plateWindow() {
        TextWindow& w = window(3, 10, 300, 100, 24);
        w.penX = 40;
        w.penY = 50;
        w.rubyCode = 18;
        w.rubyCellW = 12;
        w.face.nameCellW[0] = 20;
        w.face.nameLineH[0] = 40;
        w.face.plateW[0] = 100;
        return w;
    }
};

TEST_F(NamePlates, ANarrowReadingIsCentredWithPitchZero) {
    TextWindow& w = plateWindow();
    // Copied after the setup, because the drawer works through this window's record; the byte
    // comparison at the end catches a member that is not put back.
    const TextWindow before = w;
    refStart(10);
    // NW 60 over RW 12: the reading at (60 - 12) / 2 = 24, one line of code 18 higher.
    ref(font(18), "\x82\xA0", 40 + 5 + 24, 50 + 7 - 24, 0x00C00000);
    for (int i = 0; i < 3; ++i)
        ref(font(24), std::string("\x82\xA0\x82\xA2\x82\xA4").substr(size_t(2 * i), 2), 45 + 20 * i, 57, 0x00C00000);
    TXTdrawNamePlate(77, 1, 0, 0, 5, 7, 24, 3, 2, 0, 0, 0);
    EXPECT_TRUE(same(10, 900));
    EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);  // the record as it was, pen included
    EXPECT_EQ(gScript.charTable[3]->changed, 1);
}

TEST_F(NamePlates, ASpreadReadingStartsAndEndsWithTheName) {
    const std::string name = "\x82\xA0\x82\xA2", reading = "\x82\xA0\x82\xA2\x82\xA4";
    Call c;
    c.i(1).i(5).i(0x81).i(1).i(2).i(3).i(2).s(name).s(reading);
    for (int i = 0; i < 6; ++i) c.s("");
    c.run(CmdVoiceChrSet);
    TextWindow& w = plateWindow();
    // A reading of one character has no gaps to widen: its 2 bytes would make the divisor 2 - 2 =
    // 0, hence the centred case above. Here three readings of 10 are spread to 0, 15 and 30.
    w.rubyCellW = 10;
    refStart(10);
    // NW 40 over RW 30: pitch 2 · (40 − 10) / (6 − 2) = 15, the last reading ending at 40.
    for (int i = 0; i < 3; ++i) ref(font(18), reading.substr(size_t(2 * i), 2), 40 + 15 * i, 50 - 24, 0x00C00000);
    for (int i = 0; i < 2; ++i) ref(font(24), name.substr(size_t(2 * i), 2), 40 + 20 * i, 50, 0x00C00000);
    TXTdrawNamePlate(0, 1, 1, 0, 0, 0, 24, 3, 2, 0, 0, 0);
    EXPECT_TRUE(same(10, 900));
}

TEST_F(NamePlates, EvenSelectorDrawsTheNameAloneAndAfterKeepsThePen) {
    TextWindow& w = plateWindow();
    refStart(10);
    for (int i = 0; i < 3; ++i)
        ref(font(24), std::string("\x82\xA0\x82\xA2\x82\xA4").substr(size_t(2 * i), 2), 40 + 20 * i, 50, 0x00102030);
    // Selector 0 is the name of the first pair without its reading; selector 1 above added the
    // reading. The 1 near the end keeps the moved pen, and the last two arguments shift it: y
    // becomes 50 + 4 = 54.
    TXTdrawNamePlate(0, 0, 0, 0, 0, 0, 24, 1, 2, 1, 3, 4);
    EXPECT_TRUE(same(10, 900));
    EXPECT_EQ(w.penX, 100 + 3);
    EXPECT_EQ(w.penY, 54);
    EXPECT_EQ(w.marker, 0);
}

TEST_F(NamePlates, EmptyNamesAndOtherSpeakersDrawNothing) {
    TextWindow& w = plateWindow();
    for (int32_t speaker : {1, -1, 128, 100000}) {
        TXTdrawNamePlate(0, 0, speaker, 0, 0, 0, 24, 1, 2, 1, 0, 0);
        EXPECT_EQ(w.penX, 40);
        EXPECT_EQ(w.penY, 50);
    }
    TXTdrawNamePlate(0, 9, 0, 0, 0, 0, 24, 1, 2, 0, 0, 0);  // selector past the four pairs
    EXPECT_EQ(count(10, kKey), 300 * 100);
}

TEST_F(NamePlates, FaceModeTakesThePlateAndTheSpeakersColours) {
    TextWindow& w = plateWindow();
    w.face.plateX[1] = 10;
    w.face.plateY[1] = 12;
    w.face.nameColour[1] = -1;          // the speaker's name colour 1
    w.face.nameShadow[1] = 0x000000FF;  // shadow colour -1: the speaker's 2; rings 0 to 0
    w.face.nameCode[1] = 24;
    w.face.nameCellW[1] = 20;
    w.face.plateW[1] = 60;
    w.flags = 1;
    refStart(10);
    const std::string name = "\x82\xA0\x82\xA2\x82\xA4";
    // The shadows of the whole name go down before the first character in the text colour, because
    // a shadow shifted by one pixel can reach into the next cell.
    for (int i = 0; i < 3; ++i) ref(font(24), name.substr(size_t(2 * i), 2), 11 + 20 * i, 13, 0x00A0B0C0);
    for (int i = 0; i < 3; ++i) ref(font(24), name.substr(size_t(2 * i), 2), 10 + 20 * i, 12, 0x00102030);
    // Code, colour and shadow are passed as 0, since in this mode they come from the window's face
    // block; the plate position likewise replaces the pen at (40, 50).
    TXTdrawNamePlate(0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(same(10, 900));
}

}  // namespace
