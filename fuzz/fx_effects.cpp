// Every extended effect entry with fuzzed parameters, tables, rectangles and surfaces:
// drawing stays inside the surfaces and the tables, and every draw ends.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "common/char_record.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "platform/system/random.h"
#include "script/data_table_pool.h"

namespace {

// Turns the input into one complete effect call and makes it through gDrawModeTable. Reader hands
// out the bytes in order and yields zeros once they run out, so even an empty input builds a full
// call. The order of the reads is the input format: moving one changes what a saved input means.
// Surfaces and tables are filled first, then the character, rectangles and factors that the call
// points to.
struct Reader {
    const uint8_t* p;
    size_t n;
    int32_t i32() {
        int32_t v = 0;
        const size_t k = n < 4 ? n : 4;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    uint8_t u8() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // Mostly small values, now and then anything.
    int32_t val() {
        // One selector in four takes the next four bytes whole; the others give -63 to 63 from the
        // selector itself, so 0x81 is -127 / 2 = -63.
        const uint8_t sel = u8();
        return (sel & 3) == 0 ? i32() : int32_t(int8_t(sel)) / 2;
    }
};

// Braces fix the evaluation order left to right, so the four reads cannot be swapped.
RECT rect(Reader& r) { return RECT{r.val(), r.val(), r.val(), r.val()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        DXGLresetState();
        BLTinit();
        return true;
    }();
    (void)once;
    Reader r{data, size};
    const int32_t effect = r.u8() % kFxCount;
    for (int32_t s = 1; s <= 3; ++s) {
        DXGLcreateSurf(s, 1 + r.u8() % 24, 1 + r.u8() % 24, 0);
        SurfRec* rec = DXGLsurf(s);
        uint8_t* px = DXGLlock(s, 1);
        for (int32_t y = 0; y < rec->height; ++y)
            for (int32_t x = 0; x < rec->width; ++x) {
                // The position is mixed in so that pixels still differ after the input has run
                // out.
                const uint32_t v = uint32_t(r.u8()) * 0x01010101u ^ uint32_t(x * 7 + y * 13);
                std::memcpy(px + y * rec->pitch + x * 4, &v, 4);
            }
    }
    // A table in every slot the parameters may name, read as whatever the effect wants.
    const uint32_t tableBytes = r.u8() % 200;
    for (int32_t slot = 0; slot < 4; ++slot) {
        uint8_t* b = TBLreplace(slot, tableBytes);
        for (uint32_t k = 0; b && k < tableBytes; ++k) b[k] = r.u8();
    }
    CharRec ch;
    ch.x = r.val(), ch.y = r.val();
    ch.srcX = r.val(), ch.srcY = r.val(), ch.srcW = r.val(), ch.srcH = r.val();
    ch.hotX = r.val(), ch.hotY = r.val();
    ch.alpha = r.val(), ch.tone = r.val(), ch.alphaMode = r.val();
    ch.drawFlags = uint32_t(r.i32());
    float f[2];
    for (auto& v : f) {
        // Raw bits reach the scales, so they can be NaN, infinite or negative.
        int32_t bits = r.i32();
        std::memcpy(&v, &bits, 4);
    }
    ch.scaleX = f[0], ch.scaleY = f[1];
    CharRec* const drawn = r.u8() & 1 ? &ch : nullptr;
    const RECT dr = rect(r), sr = rect(r), clip = rect(r), bounds = rect(r);
    int32_t params[19];
    for (auto& v : params) v = r.val();
    int32_t df[4], sf[4], add[4];
    for (int i = 0; i < 4; ++i) df[i] = r.val(), sf[i] = r.val(), add[i] = r.val();
    const uint8_t flags = r.u8();
    const uint32_t key = flags & 8 ? uint32_t(r.i32()) : 0xFFFFFFu;
    // Surfaces 1 to 3 are created above, so 0 and 4 try numbers without one, as source 9 does
    // below.
    const int32_t fxSurf = int32_t(r.u8() % 5);
    params[0] = fxSurf;
    // A fixed seed makes the same input draw the same way again.
    SYSseedRandom(1);
    BltCall call;
    call.dstSurf = 2, call.dstRect = &dr, call.dstClip = flags & 1 ? &clip : nullptr, call.dstFactors = df;
    call.srcSurf = flags & 4 ? 1 : 9, call.srcRect = &sr, call.srcBounds = flags & 2 ? &bounds : nullptr;
    call.srcFactors = sf, call.fxSurf = fxSurf, call.fxParams = params + 1, call.toneAdd = add, call.colourKey = key;
    call.chr = drawn;
    gDrawModeTable[size_t(kFxEntryBase + effect)](call);
    return 0;
}
