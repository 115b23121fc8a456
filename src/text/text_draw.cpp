/*
 * Draws text through the current text window onto its character's surface and moves the window's
 * pen. The text is first split into units, which are then walked once per shadow offset and once
 * for the text itself; the pen is put back after each shadow pass, so only the last walk moves it
 * for good. The ink rectangle and the message and page extents in gText grow along the way.
 * Without a character or a usable surface no pixels are drawn, but pen and extents still move.
 */
#include "text/text_draw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/arith.h"
#include "common/cp932.h"
#include "compositor/blt.h"
#include "common/char_record.h"
#include "graphics/shared_state.h"
#include "script/char_table.h"
#include "graphics/draw_list.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "script/runner.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/palettes.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

using gsx::wrapAdd;
using gsx::wrapMul;

namespace {

// Offsets of four square rings around the origin, radius 1 to 4. Ring r has 8r points, so 8 + 16 +
// 24 + 32 fill the 80 entries, and ring 2 takes indices 8 to 23. Each ring starts at (r, r) and
// its last side stops at x = r - 1, so that the corner is not entered twice.
constexpr std::array<RingOffset, 80> makeRings() {
    std::array<RingOffset, 80> t{};
    size_t i = 0;
    for (int32_t r = 1; r <= 4; ++r) {
        int32_t x = r, y = r;
        t[i++] = {x, y};
        while (y > -r) t[i++] = {x, --y};
        while (x > -r) t[i++] = {--x, y};
        while (y < r) t[i++] = {x, ++y};
        while (x < r - 1) t[i++] = {++x, y};
    }
    return t;
}

// One unit of text: the cells it takes, the glyph it names (-1 none) and the part drawn.
struct Unit {
    int32_t cells;
    int32_t glyph;
    // Position and length count elements of the text; a unit with a glyph leaves them unused.
    size_t drawPos, drawLen;
};

// A '#' or backslash that ends the text pairs with the terminator: one blank cell.
std::vector<Unit> unitsOf(std::string_view s, int32_t slot, int32_t size) {
    std::vector<Unit> u;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        const bool more = i + 1 < s.size();
        if ((c == '#' || c == '\\') && !more) {
            u.push_back({1, -1, i + 1, 0});
            i += 1;
        } else if (c == '#') {
            // The search sees all the text behind the '#', but the unit always consumes two
            // characters. When no glyph is found, the character after the '#' is drawn as plain
            // text in one cell.
            const int32_t g = TXTfindGlyph(s.substr(i + 1), slot, size);
            u.push_back(g >= 0 ? Unit{gText.glyphChars[size_t(g)].cells, g, 0, 0} : Unit{1, -1, i + 1, 1});
            i += 2;
        } else if (c == '\\') {
            // The backslash itself is not drawn and the next character loses its special meaning,
            // so "\#" draws a '#'.
            u.push_back({1, -1, i + 1, 1});
            i += 2;
        } else if (gsx::isLeadByte(uint8_t(c)) && more) {
            // A lead byte that ends the text has no partner and falls through to the one-cell
            // case.
            u.push_back({2, -1, i, 2});
            i += 2;
        } else {
            u.push_back({1, -1, i, 1});
            i += 1;
        }
    }
    return u;
}

std::vector<Unit> unitsOf(std::u16string_view s, int32_t slot, int32_t size) {
    std::vector<Unit> u;
    for (size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        const bool more = i + 1 < s.size();
        if ((c == u'#' || c == u'\\') && !more) {
            u.push_back({1, -1, i + 1, 0});
            i += 1;
        } else if (c == u'#') {
            const int32_t g = TXTfindGlyphW(s.substr(i + 1), slot, size);
            u.push_back(g >= 0 ? Unit{gText.glyphChars[size_t(g)].cells, g, 0, 0} : Unit{1, -1, i + 1, 1});
            i += 2;
        } else if (c == u'\\') {
            u.push_back({1, -1, i + 1, 1});
            i += 2;
        } else if (c >= 0xD800 && c < 0xDC00 && more) {
            // A surrogate pair is kept together as one unit of two cells, so that both halves
            // reach the font in one call.
            u.push_back({2, -1, i, 2});
            i += 2;
        } else {
            // Units up to U+00FF and the half-width katakana U+FF61 to U+FF9F take one cell, the
            // rest two: U+0041 takes one, U+3042 two.
            const bool half = (c >> 8) == 0 || ((c >> 8) == 0xFF && (c & 0xFF) >= 0x61 && (c & 0xFF) <= 0x9F);
            u.push_back({half ? 1 : 2, -1, i, 1});
            i += 1;
        }
    }
    return u;
}

// The mark may fill its array without a terminator, hence strnlen.
std::string_view markOf(const TextWindow& w) { return {w.mark, strnlen(w.mark, sizeof w.mark)}; }
// Reads the same mark bytes as up to two UTF-16 units, low byte first: 42 30 gives U+3042. A zero
// unit ends the mark.
std::u16string markOfW(const TextWindow& w) {
    std::u16string m;
    for (int32_t i = 0; i < 2; ++i) {
        const char16_t u = char16_t(uint8_t(w.mark[2 * i]) | uint8_t(w.mark[2 * i + 1]) << 8);
        if (u == 0) break;
        m += u;
    }
    return m;
}

// An empty rectangle must not enter the union, or its coordinates would stretch the ink to a place
// where nothing was drawn.
void growInk(const RECT& r) {
    if (r.empty()) return;
    if (gText.ink.empty()) {
        gText.ink = r;
        return;
    }
    gText.ink = {std::min(gText.ink.left, r.left), std::min(gText.ink.top, r.top), std::max(gText.ink.right, r.right),
                 std::max(gText.ink.bottom, r.bottom)};
}

struct Drawer {
    TextWindow& w;
    CharRec* ch;
    int32_t surface = -1;
    // Drawing pixels per logical pixel, 1 or 2.
    int32_t s = 1;
    int32_t font = 0, markFont = 0;
    int32_t slot = -1, size = -1;
    host::Fonts* fonts = nullptr;

    host::FontTarget target() const {
        SurfRec* r = ch ? DXGLsurf(surface) : nullptr;
        // While printBits is set, text goes into that buffer instead of the surface's pixels and
        // the surface is not locked here; the bounds are still the surface's.
        if (r && gText.printBits)
            return {nullptr, r->width, r->height, 0, &gText.ink, gText.printBits, gText.printBitStride};
        uint8_t* p = r ? DXGLlockRec(r, 1) : nullptr;
        if (!p) return {};
        return {p, r->width, r->height, r->pitch, &gText.ink};
    }
    int32_t draw(int32_t f, std::string_view t, int32_t x, int32_t y, const host::TextPaint& p) const {
        const host::FontTarget tg = target();
        return fonts && tg.drawable() ? fonts->drawA(f, t, tg, x, y, p) : 0;
    }
    int32_t draw(int32_t f, std::u16string_view t, int32_t x, int32_t y, const host::TextPaint& p) const {
        const host::FontTarget tg = target();
        return fonts && tg.drawable() ? fonts->drawW(f, t, tg, x, y, p) : 0;
    }

    // One walk over the units from (x, y); the pen and column move with it.
    template <class Text, class Mark>
    void walk(Text text, const std::vector<Unit>& units, const Mark& mark, int32_t x, int32_t y, bool shadowPass,
              bool paintBg) {
        const TextStyle& st = w.style;
        const int32_t colour = shadowPass ? st.shadow : st.colour;
        const int32_t markColour = shadowPass ? w.rubyStyle.shadow : w.rubyStyle.colour;
        const int32_t W = w.cur.cellW;
        const int32_t MW = wrapMul(s, w.rubyCellW), MH = wrapMul(s, w.rubyLineH);
        for (const Unit& u : units) {
            // cellW is the width of two cells, and one cell takes half of it, rounded up. With
            // cellW 25, one cell advances 13 and two advance 25; at scale 2 this becomes 26 and
            // 50.
            const int32_t a = wrapMul(s, gsx::safeDiv(wrapAdd(wrapMul(W, u.cells), 1), 2));
            if (!mark.empty()) {
                const bool bg = paintBg && w.rubyStyle.background != -1;
                // The mark is repeated over each unit, centred on its advance and one mark line
                // higher: an advance of 24 and a mark width of 12 shift it right by 6.
                const int32_t mx = wrapAdd(x, gsx::safeDiv(gsx::wrapSub(a, MW), 2));
                draw(markFont, Text(mark), mx, wrapAdd(y, -MH),
                     {TXTinkColour(markColour), bg, TXTinkColour(w.rubyStyle.background)});
            }
            if (u.glyph >= 0) {
                if (ch) {
                    // Cleared first, so that a glyph that draws nothing does not add the rectangle
                    // of an earlier one to the ink.
                    gGraphics.draw.lastDrawnRect = {};
                    TXTdrawGlyph(surface, x, y, u.glyph, slot, size, shadowPass ? 1 : 0, s == 2 ? 1 : 0,
                                 TXTinkColour(colour));
                    growInk(gGraphics.draw.lastDrawnRect);
                }
            } else {
                const bool bg = paintBg && st.background != -1;
                draw(font, text.substr(u.drawPos, u.drawLen), x, y,
                     {TXTinkColour(colour), bg, TXTinkColour(st.background)});
            }
            // The column counts cells while penX counts drawing pixels. x carries the surface and
            // shadow offsets as well, which must not get into penX.
            w.column = wrapAdd(w.column, u.cells);
            x = wrapAdd(x, a);
            w.penX = wrapAdd(w.penX, a);
        }
    }
};

// Takes in the pen position before the text, brought back to logical pixels. r[0] is the box
// around everything, r[1] runs from the start of the topmost line to the end of the bottommost. If
// r[1] starts at top 20 and text begins at 10, its left is replaced, not merged. A mark raises
// only r[0].
void growBefore(TextExtents& e, int32_t px, int32_t py, int32_t s, bool mark, int32_t MH) {
    if (mark) e.r[0].top = std::min(e.r[0].top, gsx::safeDiv(gsx::wrapSub(py, MH), s));
    e.r[0].left = std::min(e.r[0].left, px / s);
    if (py / s < e.r[1].top) {
        e.r[1].top = py / s;
        e.r[1].left = px / s;
    } else if (py / s == e.r[1].top) {
        e.r[1].left = std::min(e.r[1].left, px / s);
    }
}

// The counterpart for the pen after the text. LH is already in logical pixels, so it is added
// after the division: py 40 at scale 2 with LH 24 gives a bottom of 44.
void growAfter(TextExtents& e, int32_t px, int32_t py, int32_t s, int32_t LH) {
    const int32_t bottom = wrapAdd(py / s, LH);
    e.r[0].right = std::max(e.r[0].right, px / s);
    e.r[0].bottom = std::max(e.r[0].bottom, bottom);
    if (bottom > e.r[1].bottom) {
        e.r[1].bottom = bottom;
        e.r[1].right = px / s;
    } else if (bottom == e.r[1].bottom) {
        e.r[1].right = std::max(e.r[1].right, px / s);
    }
}

template <class Text, class Mark>
void drawText(Text text, const Mark& mark) {
    TextWindow* wp = gText.curWindow;
    if (!wp) return;
    TextWindow& w = *wp;
    Drawer d{w, SCRcharAt(gText.curWindowId)};
    if (d.ch) {
        d.surface = d.ch->sourceSurface;
        SurfRec* r = DXGLsurf(d.surface);
        // GDI draws only into DIB sections: any other kind of script surface becomes one.
        if (r && !(r->flags & kSurfDib) && d.surface >= 0 && d.surface < 1000) {
            // The size is taken before DXGLcreateSurf sets up the same surface number anew, since
            // r refers to the old record; r is looked up again afterwards.
            const int32_t width = r->width, height = r->height;
            if (DXGLcreateSurf(d.surface, width, height, kSurfDib)) DXGLfillRect(d.surface, nullptr, d.ch->colourKey);
        }
        // A window whose surface does not exist still moves its pen: nothing is made of unknown size.
        r = DXGLsurf(d.surface);
        if (!r || !(r->flags & kSurfDib)) d.ch = nullptr;
    }
    d.fonts = host::installed() ? host::current().fonts.get() : nullptr;
    d.s = TXTdrawScale();
    // Must come before unitsOf, which needs the slot and size set here to look up glyphs.
    d.font = TXTfontOfCode(w.code, d.s == 2, &d.slot, &d.size);
    // A mark font that was never made leaves the main font selected.
    if (!mark.empty()) d.markFont = TXTfontOfCode(w.rubyCode, d.s == 2);
    if (d.markFont == 0) d.markFont = d.font;
    const std::vector<Unit> units = unitsOf(text, d.slot, d.size);
    const int32_t s = d.s;
    const int32_t ox = d.ch ? d.ch->srcX : 0, oy = d.ch ? d.ch->srcY : 0;

    bool shadowRan = false;
    if ((w.flags & 1) && w.style.ringFirst >= 0) {
        // 79 is the last index of the offset table. If ringLast lies below ringFirst, the loop
        // does not run and shadowRan stays false.
        const int32_t last = std::min(w.style.ringLast, 79);
        for (int32_t k = w.style.ringFirst; k <= last; ++k) {
            // walk moves the column and the pen, so both are saved and restored to start each
            // pass, and the final text, at the same point.
            const int32_t col = w.column, line = w.lineNo, px = w.penX, py = w.penY;
            const RingOffset o = gShadowRingOffsets[size_t(k)];
            d.walk(text, units, mark, wrapAdd(wrapAdd(wrapMul(s, o.dx), ox), px),
                   wrapAdd(wrapAdd(wrapMul(s, o.dy), oy), py), true, true);
            w.column = col, w.lineNo = line, w.penX = px, w.penY = py;
            shadowRan = true;
        }
    }
    // The extents take the pen before and after the final walk only, so shadow offsets do not
    // widen them. A text without units leaves them alone.
    if (!units.empty()) {
        const int32_t MH = wrapMul(s, w.rubyLineH);
        growBefore(gText.msgRect, w.penX, w.penY, s, !mark.empty(), MH);
        growBefore(gText.extents, w.penX, w.penY, s, !mark.empty(), MH);
    }
    // Painting the background here would cover the shadows just drawn, so this pass does so only
    // when no shadow pass ran.
    d.walk(text, units, mark, wrapAdd(ox, w.penX), wrapAdd(oy, w.penY), false, !shadowRan);
    if (!units.empty()) {
        growAfter(gText.msgRect, w.penX, w.penY, s, w.cur.lineH);
        growAfter(gText.extents, w.penX, w.penY, s, w.cur.lineH);
    }
}

}  // namespace

const std::array<RingOffset, 80> gShadowRingOffsets = makeRings();

// Text goes in with alpha byte 0, as the colour of a device context is written.
uint32_t TXTinkColour(int32_t index) { return TXTpaletteColour(index) & 0xFFFFFFu; }

int32_t TXTdrawScale() {
    const CharRec* c = SCRcharAt(gText.curWindowId);
    return c && c->extMode == 18 && gTextQuality == 0 ? 2 : 1;
}

// The same test as in TXTdrawScale, made on w's own character so that it also serves a window that
// is not current. The two must change together.
int32_t TXTwindowScale(const TextWindow& w) {
    const CharRec* c = SCRcharAt(w.id);
    return c && c->extMode == 18 && gTextQuality == 0 ? 2 : 1;
}

void TXTdrawA(std::string_view text) {
    // Text ends at its first zero character, as a C string would; without one the whole view is
    // kept.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    if (gText.curWindow) drawText(text, markOf(*gText.curWindow));
}

void TXTdrawW(std::u16string_view text) {
    text = text.substr(0, std::min(text.size(), text.find(u'\0')));
    if (gText.curWindow) drawText(text, markOfW(*gText.curWindow));
}

// A negative replayTarget never matches, even if replayCount holds the same value.
int32_t TXTisReplayTarget() {
    return SCRreplayGuarded() && gScript.replayTarget >= 0 && gScript.replayTarget == gScript.replayCount ? 1 : 0;
}
