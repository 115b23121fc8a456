// The table's entries of the effects that read a data table: each looks up the table its
// first parameter names and tells the kernel of it, so the kernel drawn with those bytes alone,
// the data tables emptied, gives the same pixels, result and character record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../compositor/fx_support.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "script/data_table_pool.h"
#include "script/script_state.h"

namespace {

using fxt::Rng;

// The first five are surface slots. The entry draws on kDst, the kernel alone on kRef, and kBefore
// is the canvas that kDst is compared with to see whether anything was drawn. kTable is a data
// table number, not a surface.
constexpr int32_t kSrc = 1, kDst = 2, kRef = 3, kBefore = 4, kMap = 5, kTable = 6;

using WithKernel = int32_t (*)(const BltCall& call);

// The put helpers append a value's raw bytes in host order. memcpy is used because a 16-bit field
// can leave the next one unaligned for its type.
void putI32(std::vector<uint8_t>& b, int32_t v) {
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}
void putF32(std::vector<uint8_t>& b, float v) {
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}
void putI16(std::vector<uint8_t>& b, int32_t v) {
    const int16_t s = int16_t(v);
    const size_t at = b.size();
    b.resize(at + 2);
    std::memcpy(b.data() + at, &s, 2);
}
// Gives -8.0 to 40.0 in steps of a tenth. Canvases are 4 to 48 pixels a side, so points land both
// on and off them.
float coord(Rng& r) { return float(r.in(-80, 400)) / 10.0f; }

// One effect: its number, its kernel told the table, and a table and parameters that draw.
struct Effect {
    const char* name;
    int32_t number;
    WithKernel with;
    // Appends the table's bytes to t and sets parameters from p[1] up. It must leave p[0] alone,
    // as the test has already put the table number there.
    void (*make)(Rng& r, std::vector<uint8_t>& t, int32_t* p);
};

const Effect kEffects[] = {
    {"polyline", 7, &BLTfxPolylineWith,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         // Up to six records of 24 bytes each; a count of 0 gives an empty table.
         for (int32_t i = r.in(0, 6); i > 0; --i) {
             putI32(t, r.in(0, 6) == 0 ? r.in(-1, 1) : 0);
             putF32(t, coord(r)), putF32(t, coord(r));
             putI32(t, 0), putI32(t, 0), putI32(t, 0);
         }
         p[1] = r.in(-1, 1), p[2] = r.in(1, 8), p[3] = r.in(0, 3) == 0 ? r.in(0, 4095) : 0;
         p[4] = int32_t(r.bits()), p[5] = r.in(1, 5), p[6] = r.in(0, 2), p[7] = r.in(0, 2);
     }},
    {"instances", 15, &BLTfxMultiWith,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         // Up to six records of 32 bytes each: one integer, then seven floats.
         for (int32_t i = r.in(0, 6); i > 0; --i) {
             putI32(t, r.in(0, 6) == 0 ? -1 : 0);
             putF32(t, coord(r)), putF32(t, coord(r)), putF32(t, 0), putF32(t, 0);
             putF32(t, r.in(0, 1) ? 1.0f : float(r.in(-20, 20)) / 10.0f);
             putF32(t, r.in(0, 1) ? 1.0f : float(r.in(1, 20)) / 10.0f), putF32(t, 1);
         }
         p[1] = r.in(-1, 2), p[2] = r.in(0, 8);
     }},
    {"parameter map", 18, &BLTfxPrmMapWith,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         for (int32_t i = r.in(1, 16); i > 0; --i) {
             putI16(t, 0), t.push_back(0), t.push_back(uint8_t(r.in(0, 255)));
             putI16(t, r.in(-6, 6)), putI16(t, r.in(-6, 6));
         }
         for (int k = 1; k <= 3; ++k) p[k] = r.in(0, 4);
         for (int k = 4; k <= 6; ++k) p[k] = r.in(-2, 3);
     }},
    {"palette", 19, &BLTfxPaletteWith,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         for (int32_t i = r.in(1, 32); i > 0; --i) putI32(t, int32_t(r.bits()));
         p[1] = r.in(-1, 40), p[2] = r.in(0, 1) ? 0xFF : int32_t(r.bits()), p[3] = r.in(0, 24), p[4] = r.in(-3, 3);
     }},
    {"grid warp", 21, &BLTfxPDiv16With,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         const int32_t gw = r.in(2, 6), gh = r.in(2, 6);
         // The grid's two sizes come first, then an x and y pair for each node: a 3 by 2 grid
         // takes 4 + 6 * 4 = 28 bytes.
         putI16(t, gw), putI16(t, gh);
         for (int32_t i = gw * gh; i > 0; --i) putI16(t, r.in(-20, 20)), putI16(t, r.in(-20, 20));
         // p[1] and p[2] must be set first, since they limit p[3] and p[4]. With gw 6 and p[1] 1,
         // p[3] is 1 to 4; with gw 2 and p[1] 1 the limit would be 0, so 1 is used instead.
         p[1] = r.in(0, 1), p[2] = r.in(0, 1), p[3] = r.in(1, gw - 1 - p[1] > 0 ? gw - 1 - p[1] : 1);
         p[4] = r.in(1, gh - 1 - p[2] > 0 ? gh - 1 - p[2] : 1), p[5] = r.in(-3, 3), p[6] = r.in(-3, 3);
     }},
    {"raster table", 22, &BLTfxRasterWith,
     [](Rng& r, std::vector<uint8_t>& t, int32_t* p) {
         for (int32_t i = r.in(0, 20); i > 0; --i)
             putI16(t, r.in(-12, 12)), putI16(t, r.in(-12, 12)), putI16(t, r.in(-3, 3));
         p[1] = r.in(-5, 20), p[2] = r.in(-3, 1), p[3] = r.in(-1, 3), p[4] = r.in(-3, 1), p[5] = r.in(-1, 3);
     }},
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would dump the
// struct's bytes, pointers included.
void PrintTo(const Effect& e, std::ostream* os) { *os << e.name; }

class DrawModeEdge : public ::testing::TestWithParam<Effect> {
protected:
    void SetUp() override {
        DXGLresetState();
        SCRresetState();
    }
    void TearDown() override {
        SCRresetState();
        DXGLresetState();
    }
};

TEST_P(DrawModeEdge, TheKernelToldTheTableDrawsWhatTheEntryDraws) {
    const Effect& e = GetParam();
    // The seed depends only on the effect's number, 7107 for the polyline, so a reported case
    // number can be reached again by running the same loop.
    Rng r(uint32_t(7100 + e.number));
    constexpr int kCases = 1500;
    int drawn = 0;
    for (int i = 0; i < kCases; ++i) {
        SCRresetState();
        const int32_t sw = r.in(2, 24), sh = r.in(2, 24), dw = r.in(4, 48), dh = r.in(4, 48);
        fxt::randomCase(r, kSrc, sw, sh, kDst, dw, dh, kRef, kBefore);
        DXGLcreateSurf(kMap, sw, sh, 0);
        fxt::fillRandom(r, kMap);
        int32_t p[18] = {};
        p[0] = kTable;
        std::vector<uint8_t> bytes;
        e.make(r, bytes, p);
        // Now and then an empty slot, a slot out of range, a table cut short or a zero-size one.
        const int32_t odd = r.in(0, 15);
        // One below and one past the valid range. The table is still stored in kTable, but p[0] no
        // longer names it.
        if (odd == 1) p[0] = r.in(0, 1) ? -1 : kDataTableCount;
        // The cut may fall inside a record: 48 polyline bytes cut to 30 leave one whole record and
        // 6 bytes of the next.
        if (odd == 2 && !bytes.empty()) bytes.resize(size_t(r.in(0, int32_t(bytes.size()) - 1)));
        // Skipping the store leaves the slot empty, which differs from a stored table of size
        // zero.
        if (odd != 3) {
            uint8_t* b = TBLreplace(kTable, uint32_t(bytes.size()));
            if (!bytes.empty()) std::memcpy(b, bytes.data(), bytes.size());
        }
        CharRec ch{};
        ch.drawFlags = r.in(0, 1) ? 0x10003 : 0x10001;
        ch.alphaMode = r.in(0, 3);
        ch.alpha = r.in(0, 2) == 0 ? 255 : r.in(0, 255);
        ch.tone = r.in(0, 2) == 0 ? r.in(0, 254) : 255;
        // The source rectangle may leave its surface: with sw 24, srcX 12 and srcW 24 it ends at
        // column 36.
        ch.srcX = r.in(-2, sw / 2), ch.srcY = r.in(-2, sh / 2), ch.srcW = r.in(1, sw), ch.srcH = r.in(1, sh);
        ch.x = r.in(0, dw), ch.y = r.in(0, dh);
        // The call takes the record by pointer and may change it, so the kernel's run must start
        // from this copy.
        const CharRec start = ch;
        int32_t fd[4], fs[4], add[4];
        for (int k = 0; k < 4; ++k) fd[k] = r.in(0, 255), fs[k] = r.in(0, 255), add[k] = r.in(-40, 40);
        const RECT dr{r.in(-4, dw / 2), r.in(-4, dh / 2), 0, 0};
        const RECT sr{0, 0, sw, sh}, clip{r.in(0, 3), r.in(0, 3), dw - r.in(0, 3), dh - r.in(0, 3)};
        RECT dst = dr;
        dst.right = dst.left + sw, dst.bottom = dst.top + sh;
        const uint32_t key = r.in(0, 3) == 0 ? fxt::px(kSrc, 0, 0) : 0xFFFFFF;

        const int32_t viaEntry = gDrawModeTable[size_t(kFxEntryBase + e.number)](
            fxt::bltCall(kDst, &dst, &clip, fd, kSrc, &sr, &sr, fs, kMap, p, add, key, &ch));
        const CharRec afterEntry = ch;

        // The kernel alone, told the same bytes, the data tables emptied.
        const DataTableSlot* slot = TBLslot(p[0]);
        const bool present = slot && slot->data();
        // Copied before the reset below, which empties the slot these bytes belong to.
        const std::vector<uint8_t> told =
            present ? std::vector<uint8_t>(slot->data(), slot->data() + slot->size) : std::vector<uint8_t>{};
        // An empty vector may return a null pointer. Pointing at this byte with length 0 keeps a
        // present but empty table distinct from an absent one, which stays a default span.
        const uint8_t none = 0;
        std::span<const uint8_t> table;
        if (present) table = std::span<const uint8_t>(told.empty() ? &none : told.data(), told.size());
        // p[0] still names the table, so a kernel that looked it up itself, instead of using the
        // bytes it is told, would find nothing.
        SCRresetState();
        ch = start;
        const int32_t viaKernel =
            e.with(fxt::told(fxt::bltCall(kRef, &dst, &clip, fd, kSrc, &sr, &sr, fs, kMap, p, add, key, &ch), table));

        ASSERT_EQ(viaEntry, viaKernel) << e.name << ", case " << i;
        ASSERT_EQ(fxt::firstDifference(kDst, kRef), -1) << e.name << ", case " << i;
        // Compares the whole record, so a change to a field the effect has no business with also
        // counts.
        ASSERT_EQ(std::memcmp(&afterEntry, &ch, sizeof ch), 0) << e.name << ", case " << i;
        // Counts cases where the entry changed the canvas. The limit below is 1500 / 20 = 75, so
        // at least 76 must do so.
        if (fxt::firstDifference(kDst, kBefore) != -1) ++drawn;
    }
    // Enough cases draw something that the pictures compared are not all the untouched canvas.
    EXPECT_GT(drawn, kCases / 20) << e.name;
}

INSTANTIATE_TEST_SUITE_P(TableEffects, DrawModeEdge, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& param) {
                             // Test names allow no spaces, which "parameter map" has, so the
                             // number is used: Effect18.
                             return "Effect" + std::to_string(param.param.number);
                         });

}  // namespace
