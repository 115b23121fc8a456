// Text drawing, one unit a call as the message output draws it: a page of CP932 text into a
// window, plain and with the eight-direction outline, in characters per second; beside it
// FreeType alone loading and rendering each character (hinted monochrome) and copying the
// bitmap into a 32-bit buffer, over the same characters.
//
//   build/bench/bench_text
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "script/runner.h"
#include "text/fonts.h"
#include "text/palettes.h"
#include "text/text_commands.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Draws one page of mixed Japanese and ASCII text through TXTdrawA and through bare FreeType, and
// reports characters per second for each. The page is cut up once, into CP932 strings for the
// first and code points for the second. setUpText must run before any drawing: it leaves the
// fonts, a target surface and the current window in the shared gText, gScript and graphics state,
// and drawPage picks the window up from gText.curWindow. The FreeType benchmark uses none of that
// state.
const char* kPageUtf8 =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
    "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて"
    "煮て食うという話である。しかしその当時は何という考もなかったから別段恐しいとも思わなかった。"
    "Text 1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz (ASCII) ソフト表示～①";

struct Page {
    std::vector<std::string> units;
    std::vector<char32_t> chars;
};

const Page& page() {
    static const Page p = [] {
        Page r;
        const std::string s = gsx::utf8ToCp932(kPageUtf8);
        for (size_t i = 0; i < s.size();) {
            const size_t n = gsx::charLen(s, i);
            r.units.push_back(s.substr(i, n));
            i += n;
        }
        const std::string u = kPageUtf8;
        for (size_t i = 0; i < u.size();) {
            const auto c = uint8_t(u[i]);
            // The lead byte gives the length of the UTF-8 sequence and the top bits of the value;
            // each following byte adds six bits. For E5 90 BE: n = 3, v = 5, then 0x150, then
            // 0x543E. The bytes are not checked, so kPageUtf8 must be valid UTF-8.
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
            for (size_t k = 1; k < n; ++k) v = v << 6 | (uint8_t(u[i + k]) & 0x3F);
            r.chars.push_back(v);
            i += n;
        }
        return r;
    }();
    return p;
}

void setUpText(bool outlined) {
    // The host and the graphics start-up run once per process. What follows this block runs on
    // every call, since the library may call a benchmark function several times while it settles
    // the iteration count.
    static const bool once = [] {
        host::install(host::makeHeadlessHost());
        DXGLresetState();
        DXGLinit(800, 600, 32, 0x300);
        BLTinit();
        SCRresetState();
        return true;
    }();
    (void)once;
    TXTresetState();
    gText.fontSlotEnabled[0] = 1;
    std::strcpy(gText.fontNameParts[0][0].data(), "IPA\x83\x53");  // IPAゴ: the Gothic face
    gText.fontSizes[0] = FontSize{20, 10, {400}};
    // Entry 24 is the one that the window's code below selects.
    gText.fontCodeMap[24] = {0, 0};
    TXTinitFonts();
    gText.palettes[0][1] = 0xFFFFFF;
    CharRec& c = *(gScript.charTable[1] = std::make_unique<CharRec>());
    DXGLcreateSurf(11, 800, 600, kSurfDib);
    // The numbers have to agree: character 1 draws from surface 11, created just above, and the
    // window's id and curWindowId are both 1.
    c.sourceSurface = 11;
    TextWindow& w = gText.windows[0];
    w = TextWindow{};
    w.id = 1;
    w.code = 24;
    w.cur = {10, 20, 20, 24};
    // The outlined run differs from the plain one only in this last style word, 7 instead of -1,
    // and in flags, 1 instead of 0.
    w.style = {1, -1, 2, -1, -1, 0, outlined ? 7 : -1};
    w.flags = outlined ? 1 : 0;
    gText.curWindow = &w;
    gText.curWindowId = 1;
}

void drawPage(benchmark::State& state, bool outlined) {
    setUpText(outlined);
    const Page& p = page();
    TextWindow& w = *gText.curWindow;
    for (auto _ : state) {
        // The pen returns to the same corner each time, so every iteration draws the same page
        // over the last one.
        w.penX = 4;
        w.penY = 4;
        for (const std::string& u : p.units) {
            // Nothing in this loop moves penX along the line; that is left to TXTdrawA. Past 760
            // the line breaks, which keeps 40 pixels of the 800 free for the last character.
            if (w.penX > 760) w.penX = 4, w.penY += 24;
            TXTdrawA(u);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.units.size()));
}

void BM_TXTdrawA(benchmark::State& state) { drawPage(state, false); }
void BM_TXTdrawAOutlined(benchmark::State& state) { drawPage(state, true); }

void BM_FreeTypeRender(benchmark::State& state) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0, &face) != 0) {
        state.SkipWithError("IPAGothic is not installed");
        return;
    }
    FT_Set_Pixel_Sizes(face, 19, 19);
    std::vector<uint32_t> buf(800 * 600);
    const Page& p = page();
    for (auto _ : state) {
        int32_t x = 4, y = 4;
        for (char32_t ch : p.chars) {
            if (FT_Load_Char(face, ch, FT_LOAD_TARGET_MONO) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
                continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            // The baseline lies 17 pixels below the line's top, and bitmap_top counts upwards from
            // it: with y = 4 and bitmap_top = 15 the first row lands on 6.
            const int32_t ox = x + face->glyph->bitmap_left, oy = y + 17 - face->glyph->bitmap_top;
            for (unsigned r = 0; r < b.rows; ++r)
                for (unsigned c = 0; c < b.width; ++c)
                    if (b.buffer[r * unsigned(b.pitch) + c / 8] & (0x80 >> (c & 7))) {
                        const int32_t px = ox + int32_t(c), py = oy + int32_t(r);
                        // A glyph's offsets can be negative or carry it past an edge, so each
                        // pixel is tested before the write.
                        if (px >= 0 && py >= 0 && px < 800 && py < 600) buf[size_t(py * 800 + px)] = 0xFFFFFF;
                    }
            // The advance is in 64ths of a pixel: 1216 >> 6 = 19.
            x += int32_t(face->glyph->advance.x >> 6);
            // Line tops stay below 560: after 556 comes 580 % 560 = 20.
            if (x > 760) x = 4, y = (y + 24) % 560;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.chars.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

BENCHMARK(BM_TXTdrawA);
BENCHMARK(BM_TXTdrawAOutlined);
BENCHMARK(BM_FreeTypeRender);

}  // namespace
