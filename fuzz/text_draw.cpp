// Arbitrary bytes through the three text drawers, with shadows, marks, backgrounds, glyphs
// and double resolution chosen by the first bytes: drawing stays inside the surfaces. The
// same bytes then go through MsgOut as the operand of one tag, at a speed they choose, and
// through one of the rectangle printers as a format with argument entries of every tag; the
// thirteenth byte chooses the tag and the printer, so each input runs one of each.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/fonts.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/msg_commands.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/palettes.h"
#include "text/print_rect.h"
#include "text/speakers.h"
#include "text/text_commands.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Every character each font can be asked for, drawn once nowhere: the glyph caches start full,
// so a run that meets new characters does not look like a leak to the fuzzer and run twice.
void warmGlyphCaches() {
    host::Fonts* fonts = host::current().fonts.get();
    if (!fonts) return;
    std::string pairs;
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail) pairs += {char(lead), char(trail)};
    std::u16string wide;
    for (uint32_t u = 0; u < 0x10000; ++u) wide += char16_t(u);
    host::FontMetrics m;
    for (int32_t id = 0; id < 4096; ++id) {
        if (id != 0 && !fonts->metrics(id, m)) continue;
        for (int c = 0; c < 256; ++c) fonts->drawA(id, std::string(1, char(c)), host::FontTarget{}, 0, 0, {});
        fonts->drawA(id, pairs, host::FontTarget{}, 0, 0, {});
        fonts->drawW(id, wide, host::FontTarget{}, 0, 0, {});
    }
}

void setUp() {
    host::install(host::makeHeadlessHost());
    // Room for every glyph the warm-up draws: at the host's budget the caches would turn over
    // glyphs all the time, and the warm-up would keep none of them.
    host::current().fonts = host::makeFreeTypeFonts(size_t(1) << 30);
    DXGLresetState();
    DXGLinit(800, 600, 32, 0x300);
    BLTinit();
    SCRresetState();
    TXTresetState();
    gText.fontSlotEnabled[0] = 1;
    std::strcpy(gText.fontNameParts[0][0].data(), "IPA");
    gText.fontSizes[0] = FontSize{20, 10, {400}};
    gText.fontSizes[1] = FontSize{12, 6, {700}};
    gText.fontCodeMap[24] = {0, 0};
    gText.fontCodeMap[9] = {0, 1};
    TXTinitFonts();
    for (int i = 0; i < 256; ++i) gText.palettes[0][size_t(i)] = uint32_t(i * 0x010203);
    DXGLcreateSurf(40, 16, 16, 0);
    DXGLfillRect(40, nullptr, 0xFFFF0000);
    gText.glyphPicSurface = 40;
    gText.glyphChars[0] = GlyphChar{"a", 0, 2};
    gText.glyphChars[1] = GlyphChar{"\x82", 1, 3};
    for (auto& g : gText.glyphMap)
        for (auto& z : g) z.fill(-1);
    gText.glyphMap[0][0].fill(0);
    gText.glyphMap[1][0].fill(1);
    for (auto& v : gText.glyphCells[0]) v = {0, 0, 8, 8, 0, 0};
    for (auto& v : gText.glyphCells[1]) v = {2, 2, 30, 30, -5, 9};
    SCRcharAlloc(kMainTask);
    gScript.curTask = SCRcharAt(kMainTask);
    warmGlyphCaches();
}

int32_t s16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

constexpr uint16_t kTags[] = {kTagInt,        kTagFloat, kTagString,     kTagGlobal,    kTagGlobalFloat,
                              kTagGlobalText, kTagLocal, kTagLocalFloat, kTagLocalText, 0x8123};
constexpr size_t kHeader = 13;

// The statement runs until it ends, or for a budget of calls (one frame each wait).
void msgOut(const std::string& text, const uint8_t* data) {
    SCRstoreText(s16(data + 1) % 5000, 5000, text);
    for (int32_t i = 0; i < kLocalCount && size_t(i) * 4 < text.size(); ++i) {
        int32_t v = 0;
        std::memcpy(&v, text.data() + size_t(i) * 4, std::min<size_t>(4, text.size() - size_t(i) * 4));
        SCRsetLocal(kMainTask, i, v);
    }
    const std::span<const char> area(text.data(), text.size());
    gScript.curTask->textWindow = data[4] % 40;
    gText.windows[0].speed = int8_t(data[6]);
    gText.windows[0].instant = data[5] & 1;
    {
        const uint16_t tag = kTags[data[12] % 10];
        const int32_t value = tag == kTagString ? int32_t(data[3]) - 8 : s16(data + 1) % 5200;
        gScript.curTask->msgPos = 0;
        for (int32_t step = 0; step < 4096; ++step) {
            gScript.args = &gScript.argStack;
            gScript.argStack.depth = 0;
            SCRpushArg(SCRmakeOperand(tag, value));
            gScript.argStack.depth = 0;
            gScript.argStrings = area;
            ArgCursor c{0, 1, 0, 0};
            gScript.vmFlags = 0;
            CmdMsgOut(c);
            if (!(gScript.vmFlags & kVmRepeat)) {
                if (gScript.curTask->msgPos == 0) break;
            }
        }
        gScript.argStrings = {};
    }
    gScript.curTask->msgPos = 0;
}

// The text as a format for one of the three printers; the entries take their tags and values from
// the bytes, the box its size, scale and mode. What the printers borrow must come back.
void printOneWay(const std::string& text, const uint8_t* data) {
    ScrToken args[16];
    TxtArgA argsA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TxtArgW argsW[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::u16string wide(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2);
    for (int32_t i = 0; i < 16; ++i) {
        const uint8_t b = data[size_t(i % 12)];
        const int32_t value = int32_t(uint32_t(b) * 0x01010101u) ^ (i * 977);
        args[i] = SCRmakeOperand(kTags[(b + i) % 10], (b & 1) ? value : value % 5200);
        argsA[i] = (b & 2) ? TxtArgA(text.c_str()) : TxtArgA(value);
        argsW[i] = (b & 2) ? TxtArgW(wide.c_str()) : TxtArgW(value);
    }
    const std::span<const char> area(text.data(), text.size());
    gScript.argStrings = area;
    // Work surfaces past 640 pixels a side, up to the limit and beyond, in one input of 16:
    // the page faults of filling them would otherwise take most of the target's time.
    const int32_t span = data[12] >= 240 ? 32768 : 640;
    const TxtPrintBox box{11,
                          s16(data + 3) % 300,
                          s16(data + 5) % 300,
                          s16(data + 7) % span,
                          s16(data + 9) % span,
                          s16(data + 1) % 600,
                          data[2] % 200 - 20,
                          data[0] & 1,
                          int8_t(data[7]),
                          int8_t(data[8]),
                          int8_t(data[9]),
                          data[0] & 4,
                          data[9],
                          int8_t(data[11]) % 90,
                          int8_t(data[11] >> 1) % 90,
                          data[10],
                          int8_t(data[10])};
    const SurfRec* surf0 = DXGLsurf(0);
    const CharRec* borrowed = SCRcharAt(gText.curWindowId);
    switch (data[12] / 10 % 3) {
        case 0: TXTprintf(box, text, args); break;
        case 1: TXTprintRectA(box, text, argsA); break;
        default: TXTprintRectW(box, wide, argsW); break;
    }
    gScript.argStrings = {};
    if (DXGLsurf(0) != surf0 || SCRcharAt(gText.curWindowId) != borrowed) __builtin_trap();
}

}  // namespace

// Set up before the first input: warming the glyph caches takes seconds, which must not count
// against the first input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const uint8_t mode = data[0];
    CharRec& c = *(gScript.charTable[3] = std::make_unique<CharRec>());
    const int32_t w = 1 + (data[1] & 0x7F) * 4, h = 1 + (data[2] & 0x3F) * 4;
    DXGLcreateSurf(11, w, h, (mode & 0x40) ? kSurfHeap : kSurfDib);
    c.sourceSurface = (mode & 0x80) ? 12 : 11;  // sometimes a surface that does not exist
    c.srcX = s16(data + 3) % 64;
    c.srcY = s16(data + 5) % 64;
    c.extMode = (mode & 0x4) ? 18 : 0;
    TextWindow& t = gText.windows[0];
    t = TextWindow{};
    t.id = 3;
    t.code = (mode & 0x8) ? 24 : int8_t(data[7]);
    t.cur = {10, 20, int32_t(data[8] % 50) - 5, 20};
    t.flags = mode & 1;
    t.style = {data[9],
               (mode & 0x2) ? int32_t(data[10]) - 2 : -1,
               int8_t(data[10]),
               0,
               0,
               int8_t(data[11]) % 90,
               int8_t(data[11] >> 1) % 90};
    t.rubyCode = 9;
    t.rubyCellW = data[8] % 30;
    t.rubyLineH = data[9] % 30;
    t.rubyStyle = t.style;
    if (mode & 0x10) std::memcpy(t.mark, "\x81\x45", 3);
    t.penX = s16(data + 3);
    t.penY = s16(data + 5);
    gText.curWindow = &t;
    gText.curWindowId = 3;
    const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    if ((mode & 0x20) == 0) {
        TXTdrawA(text);
        TXTdrawW(std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2));
    } else {
        std::memset(gText.speakerNames[0].data(), 0, sizeof gText.speakerNames[0]);
        for (size_t i = 0; i < 8 && i * 31 < text.size(); ++i)
            std::memcpy(gText.speakerNames[0][i].data(), text.data() + i * 31,
                        std::min<size_t>(31, text.size() - i * 31));
        t.face.nameCellW[data[7] & 1] = data[8] % 40;
        t.face.plateW[data[7] & 1] = s16(data + 9);
        TXTdrawNamePlate(0, data[7] % 10, data[11] % 2 ? 0 : 200, int32_t(uint32_t(data[10]) * 0x10101), s16(data + 3),
                         s16(data + 5), int8_t(data[7]), data[9], data[10], data[11], 1, 2);
    }
    msgOut(text, data);
    printOneWay(text, data);
    if (gScript.charTable[kMainTask].get() != gScript.curTask) __builtin_trap();
    return 0;
}
