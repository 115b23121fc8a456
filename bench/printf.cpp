// SPrintf of a ten-field line onto a surface, in lines per second; beside it, in the same run,
// the C library's snprintf of the same line followed by TXTdrawA of its text at the same
// (double) resolution into a window of the same size: the ratio is the printer's own
// overhead (argument entries, formatting by segments, the borrowed work surface, the compose).
//
//   build/bench/bench_printf
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/char_record.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/fonts.h"
#include "text/palettes.h"
#include "text/text_commands.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr const char* kFormat = "%d %5d %-4x %#X %u %c %s %03d %i %s";
const char kName[] = "\x96\xBC\x91\x4F";  // 名前

void setUp() {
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
    gText.fontCodeMap[24] = {0, 0};
    TXTinitFonts();
    gText.palettes[0][1] = 0xFFFFFF;
    DXGLcreateSurf(20, 600, 40, kSurfDib);
    gScript.vars.fill(0);
    SCRstoreText(100, 4, kName);
    SCRsetVar(10, 4321);
}

void BM_SPrintf(benchmark::State& state) {
    setUp();
    static const char strings[] = "lit";
    const ScrToken ops[] = {
        SCRmakeOperand(kTagInt, 20),  SCRmakeOperand(kTagInt, 600),    SCRmakeOperand(kTagInt, 40),
        SCRmakeOperand(kTagInt, 0),   SCRmakeOperand(kTagInt, 0),      SCRmakeOperand(kTagInt, 24),
        SCRmakeOperand(kTagInt, -1),  SCRmakeOperand(kTagInt, -1),     SCRmakeOperand(kTagInt, 1),
        SCRmakeOperand(kTagInt, -1),  SCRmakeOperand(kTagInt, -1),     SCRmakeOperand(kTagInt, 0),
        SCRmakeOperand(kTagInt, -1),  SCRmakeOperand(kTagString, 4),   SCRmakeOperand(kTagGlobal, 10),
        SCRmakeOperand(kTagInt, -42), SCRmakeOperand(kTagInt, 0xBEEF), SCRmakeOperand(kTagInt, 255),
        SCRmakeOperand(kTagInt, -1),  SCRmakeOperand(kTagInt, 'A'),    SCRmakeOperand(kTagInt, 100),
        SCRmakeOperand(kTagInt, 7),   SCRmakeOperand(kTagInt, 99),     SCRmakeOperand(kTagString, 0),
    };
    std::string area = std::string(strings, 4) + kFormat;
    area += '\0';
    for (auto _ : state) {
        gScript.args = &gScript.argStack;
        gScript.argStack.depth = 0;
        for (const ScrToken& t : ops) SCRpushArg(t);
        gScript.argStack.depth = 0;
        gScript.argStrings = std::span<const char>(area.data(), area.size());
        ArgCursor c{0, int8_t(std::size(ops)), 0, 0};
        CmdSPrintf(c);
    }
    gScript.argStrings = {};
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SnprintfAndTXTdrawA(benchmark::State& state) {
    setUp();
    CharRec& c = *(gScript.charTable[1] = std::make_unique<CharRec>());
    DXGLcreateSurf(11, 1200, 80, kSurfDib);
    c.sourceSurface = 11;
    c.extMode = 18;  // double resolution, as SPrintf draws
    TextWindow& w = gText.windows[0];
    w = TextWindow{};
    w.id = 1;
    w.code = 24;
    // The cells SPrintf lays the line out in: the code's own, so both draw every character.
    const CellSize d = TXTdefaultCellSize(24);
    w.cur = {d.width, d.height, d.width, d.height};
    w.style = {1, -1, 0, -1, -1, -1, -1};
    gText.curWindow = &w;
    gText.curWindowId = 1;
    char line[4096];
    for (auto _ : state) {
        std::snprintf(line, sizeof line, kFormat, 4321, -42, 0xBEEF, 255, -1u, 'A', kName, 7, 99, "lit");
        w.penX = w.penY = 0;
        TXTdrawA(line);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_SPrintf);
BENCHMARK(BM_SnprintfAndTXTdrawA);

}  // namespace
