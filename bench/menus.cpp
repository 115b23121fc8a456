// MNUupdateFrame over 64 menus of 64 items, every item hit-tested under the pointer and its
// 32 bindings firing, beside a memcpy of the 64 records (about 8.2 MB) in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "text/button_menu.h"
#include "text/menus.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Both benchmarks measure one shared scene kept in the gScript, gText and gPlatform globals. The
// first call builds it and later calls return at once, so the building stays outside the timed
// loops. Characters and items all draw on surface 3, which must exist before they name it.
// BM_MenuFrame then updates the records in place, and BM_RecordsMemcpy copies them as they stand.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    host::install(host::makeHeadlessHost());
    DXGLinit(800, 600, 32, 0x300);
    DXGLcreateSurf(3, 64, 64, kSurfDib);
    DXGLfillRect(3, nullptr, 0xFF405060);
    MNUinit();
    for (int32_t n = 1; n < 1500; ++n) {
        CharRec& c = *(gScript.charTable[size_t(n)] = std::make_unique<CharRec>());
        // Taken from its top-left corner, the box covers 380 to 443 across and 280 to 343 down,
        // which holds the pointer set to 400, 300 below.
        c.sourceSurface = 3, c.srcW = 64, c.srcH = 64, c.x = 380, c.y = 280;
    }
    for (int32_t m = 0; m < kButtonMenus; ++m) {
        ButtonMenu& r = gText.buttonMenus[size_t(m)];
        r.flags = kBmDefined | kBmInputOn | kBmDisplayOn;
        for (int32_t i = 0; i < kButtonItems; ++i) {
            ButtonMenuItem& it = r.items[size_t(i)];
            it.flags = kBiDefined | kBiInputOn | kBiLookOn | kBiHitByte0;
            it.kind = 2;
            // Stays within 1 to 1499, the records filled above: menu 23, item 27 gives 1499 % 1499
            // = 0 and so wraps to character 1.
            it.character = 1 + (m * kButtonItems + i) % 1499;
            it.surface = 3;
            for (auto& strip : it.anim) strip[0] = AnimEntry{-103, 0, 0, 0};
            for (auto& b : it.bindings) b = ButtonBinding{0x02000000u | 15u, {0, 0, 0}};
        }
    }
    gPlatform.input.mouseX = 400, gPlatform.input.mouseY = 300;
    gPlatform.input.words.held = 0xFFFFFFFF;
}

void BM_MenuFrame(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        MNUupdateFrame();
        benchmark::DoNotOptimize(gText.buttonMenus[63].items[63].state);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kButtonMenus * kButtonItems);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_RecordsMemcpy(benchmark::State& state) {
    setUp();
    constexpr size_t kBytes = sizeof(ButtonMenu) * kButtonMenus;
    std::vector<char> copy(kBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), gText.buttonMenus.data(), kBytes);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copy as read, so repeated identical copies are not dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_RecordsMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
