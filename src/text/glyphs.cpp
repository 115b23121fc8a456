/*
 * Keeps the picture glyph tables and draws glyphs as cells of one picture. The control sub-codes
 * name the picture, define the cell rectangles, give each glyph its character and map glyph, size
 * and slot to a cell. The find functions turn text into a glyph number, and drawing follows the
 * map from that number to a cell and its variant. Naming a picture empties the other tables, so it
 * has to come before the sub-codes that fill them.
 */
#include "platform/files/file_asks.h"
#include "text/glyphs.h"

#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/char_record.h"
#include "graphics/draw_list.h"
#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// The map is emptied with -1 because cell 0 is valid; a zero first byte marks a glyph as unused.
void clearSet() {
    for (auto& cell : gText.glyphCells)
        for (auto& v : cell) v.fill(0);
    gText.glyphChars.fill(GlyphChar{});
    for (auto& g : gText.glyphMap)
        for (auto& z : g) z.fill(-1);
}

bool picLoaded() { return DXGLisSurfValid(gText.glyphPicSurface) != 0; }
// Surface 0 counts as no picture here, so loading and unloading do nothing until a surface from 1
// to 999 is set.
bool picSlot() { return gText.glyphPicSurface > 0 && gText.glyphPicSurface < 1000; }

}  // namespace

void TXTloadGlyphPic() {
    // Does nothing once the surface is valid, so it can be called before each draw.
    if (picSlot() && !picLoaded()) DXGLloadSurf(gText.glyphPicSurface, gText.glyphPicFile.data(), 0, 0);
}

void TXTunloadGlyphPic() {
    if (picSlot() && DXGLsurf(gText.glyphPicSurface)) DXGLfreeSurf(gText.glyphPicSurface);
}

// Compares the first byte only and also requires a cell for this slot and size. The lowest
// matching number wins; a later glyph with the same first byte is reached only where the earlier
// one has no cell.
int32_t TXTfindGlyph(std::string_view text, int32_t slot, int32_t size) {
    if (text.empty() || text[0] == 0) return -1;
    if (slot < 0 || slot >= 16 || size < 0 || size >= 32) return -1;
    for (int32_t g = 0; g < kGlyphs; ++g) {
        const char first = gText.glyphChars[size_t(g)].text[0];
        if (first != 0 && first == text[0] && gText.glyphMap[size_t(g)][size_t(size)][size_t(slot)] >= 0) return g;
    }
    return -1;
}

int32_t TXTfindGlyphW(std::u16string_view text, int32_t slot, int32_t size) {
    if (text.empty() || text[0] == 0) return -1;
    // The first unit (with its partner when it is a surrogate pair) in CP932.
    char32_t ch = text[0];
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (ch >= 0xD800 && ch < 0xDC00 && text.size() > 1) ch = 0x10000 + ((ch - 0xD800) << 10) + (text[1] - 0xDC00);
    std::string utf8;
    if (ch < 0x80) utf8 = char(ch);
    else if (ch < 0x800) utf8 = {char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F))};
    else if (ch < 0x10000) utf8 = {char(0xE0 | (ch >> 12)), char(0x80 | ((ch >> 6) & 0x3F)), char(0x80 | (ch & 0x3F))};
    else
        utf8 = {char(0xF0 | (ch >> 18)), char(0x80 | ((ch >> 12) & 0x3F)), char(0x80 | ((ch >> 6) & 0x3F)),
                char(0x80 | (ch & 0x3F))};
    // Glyph characters are compared as CP932 bytes, so the character is converted before the
    // shared search.
    return TXTfindGlyph(gsx::utf8ToCp932(utf8), slot, size);
}

void TXTdrawGlyph(int32_t target, int32_t x, int32_t y, int32_t glyph, int32_t slot, int32_t size, int32_t shadow,
                  int32_t twice, uint32_t colour) {
    if (target < 0 || target > 999) return;
    const SurfRec* t = DXGLsurf(target);
    // All checks that can return come before the main task's record is moved out; a return after
    // that point would lose it.
    if (!t || glyph < 0 || glyph >= kGlyphs || slot < 0 || slot >= 16 || size < 0 || size >= 32) return;
    const int32_t cell = gText.glyphMap[size_t(glyph)][size_t(size)][size_t(slot)];
    if (cell < 0 || cell >= kGlyphCells) return;
    TXTloadGlyphPic();
    // The variants are ordered normal main 0, normal shadow 1, double main 2, double shadow 3.
    const auto& v = gText.glyphCells[size_t(cell)][size_t(2 * (twice != 0) + (shadow != 0))];
    // The main task's record is set aside, never freed or stopped: glyphs are drawn by
    // commands that the main task itself runs.
    std::unique_ptr<CharRec> mainTask = std::move(gScript.charTable[kMainTask]);
    // A fresh record keeps the main task's position, tone and clip out of the glyph's drawing. The
    // calls below find it by task number, so it must already be in the table.
    gScript.charTable[kMainTask] = std::make_unique<CharRec>();
    CharRec& r = *gScript.charTable[kMainTask];
    r.targetSurface = target;
    CHRsetClip(kMainTask, RECT{0, 0, t->width, t->height});
    r.sourceSurface = gText.glyphPicSurface;
    r.srcX = v[0], r.srcY = v[1], r.srcW = v[2], r.srcH = v[3];
    r.hotX = v[4], r.hotY = v[5];
    r.x = x, r.y = y;
    r.colourKey = 0xFF00FF00;
    r.shown = 1;
    const int32_t own = shadow ? 0x10000 : 0x1;
    // Each pass has its own bit: a glyph with flags 1 keeps its colours in the main pass but is
    // still painted in the given colour as a shadow.
    if ((gText.glyphChars[size_t(glyph)].flags & own) == 0) {
        r.tone = 0;
        r.toneColour = colour;
    }
    DXGLdrawLayer(target, kMainTask, nullptr);
    // Putting the main task's record back also destroys the temporary one, so r must not be used
    // after this.
    gScript.charTable[kMainTask] = std::move(mainTask);
}

void TXTglyphCtrl(int32_t sub, ArgCursor& c) {
    switch (sub) {
        case 0x200: {
            const int32_t surface = SCRargInt(c, 0);
            const std::string file = SCRargStr(c, gText.glyphPicFile.size());
            gText.glyphPicSurface = surface;
            // Asked for now, loaded when a glyph is first drawn.
            FPKasked(FileAsk::Picture, file);
            gText.glyphPicFile.fill(0);
            std::memcpy(gText.glyphPicFile.data(), file.data(), file.size());
            if (picSlot()) {
                // An already loaded surface would make TXTloadGlyphPic return early, so the old
                // picture is freed first. The load takes the file name from gText, which is why
                // the name is stored before this.
                if (DXGLsurf(surface)) DXGLfreeSurf(surface);
                TXTloadGlyphPic();
            }
            // With the characters and the map empty, no glyph is found until 0x220 and 0x221 have
            // filled them again.
            clearSet();
            break;
        }
        case 0x210: {
            int32_t a[9];
            for (int32_t& v : a) v = SCRargInt(c, 0);
            if (a[0] < 0 || a[0] >= kGlyphCells) break;
            // The arguments are the cell, a double-size flag, a shadow flag, then source x, y,
            // width, height and hot spot x, y.
            auto& dst = gText.glyphCells[size_t(a[0])][size_t(2 * (a[1] != 0) + (a[2] != 0))];
            for (int32_t i = 0; i < 6; ++i) dst[size_t(i)] = a[3 + i];
            break;
        }
        case 0x220: {
            const int32_t n = SCRargInt(c, -1);
            const std::string text = SCRargStr(c, 1024);
            const int32_t flags = SCRargInt(c, 0), cells = SCRargInt(c, 0);
            if (n < 0 || n >= kGlyphs) break;
            GlyphChar& g = gText.glyphChars[size_t(n)];
            std::memset(g.text, 0, sizeof g.text);
            // Three bytes at most go into the zeroed four-byte field, which keeps it terminated.
            std::memcpy(g.text, text.data(), gsx::safeCut(text, 3));
            g.flags = flags;
            g.cells = cells;
            break;
        }
        case 0x221: {
            const int32_t n = SCRargInt(c, -1), size = SCRargInt(c, -1), slot = SCRargInt(c, -1),
                          cell = SCRargInt(c, -1);
            if (n < 0 || n >= kGlyphs || size < 0 || size >= 32) break;
            auto& row = gText.glyphMap[size_t(n)][size_t(size)];
            // A slot outside 0 to 15, including a missing one, sets the cell for all sixteen
            // slots. The cell is stored unchecked: a negative one means no glyph, and drawing
            // refuses one past the table.
            if (slot >= 0 && slot < 16) row[size_t(slot)] = cell;
            else row.fill(cell);
            break;
        }
        // Only the surface is freed; the file name and tables stay, so the next glyph drawn loads
        // the picture again.
        case 0x2FF: TXTunloadGlyphPic(); break;
        default: break;
    }
}
