// The automatic display and the particles on tables filled from the input: links, steps and
// slots of any words, chip records of any words, then many updates. Every read and write
// stays inside the tables, the variables and the characters, and every update ends.
#include <array>
#include <cstdint>
#include <cstring>

#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "sim_fuzz_calls.h"
#include "script/script_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simfuzz::setUpOnce("gsx-fuzz-auto-display-");
    simfuzz::Input in{data, size};
    ADBclearTables();
    CHIPfree(0);
    CHIPreset();
    SCRresetState();
    std::memset(gScript.vars.data(), 0, sizeof gScript.vars);
    for (int i = 0; i < 40 && in.more(); ++i) gScript.vars[size_t(in.value() & 0xFFF) % kVarCount] = in.value();
    for (int i = 0; i < 4 && in.more(); ++i) SCRcharAlloc(in.value() % kCharCount);
    for (int i = 0; i < 8 && in.more(); ++i) ADBsetLink(int32_t(in.byte() % 8), in.value() & 0x1F, in.value());
    for (int i = 0; i < 12 && in.more(); ++i) {
        std::array<int32_t, 16> v;
        for (auto& x : v) x = in.value();
        static const int32_t kKinds[] = {0x100F, 0x1010, 0x1020, 0x2000, 0x2001, 0x2010, 0x2011, 7};
        ADBsetStep(int32_t(in.byte() % 16), kKinds[in.byte() % 8], v);
    }
    for (int i = 0; i < 6 && in.more(); ++i) {
        std::array<int32_t, 8> steps, durations;
        for (auto& s : steps) s = (in.byte() & 0x80) ? -1 : in.value() % 20;
        for (auto& d : durations) d = in.value() % 64;
        ADBstartSlot(int32_t(in.byte() % 10), steps, durations);
        if (in.byte() & 1) gGraphics.autoDBSlots[size_t(i)].state |= kAdbFastForward;
    }
    for (int i = 0; i < 3 && in.more(); ++i) {
        const int32_t n =
            CHIPcreate(int32_t(in.byte() % 4) - 1, in.value(), in.value(), in.value(), in.value(), in.value());
        if (n == 0) break;
        for (int k = 0; k < 12 && in.more(); ++k) gGraphics.chips[size_t(n)].w[2 + in.byte() % 100] = in.value();
    }
    for (int frame = 0; frame < 40; ++frame) {
        CHIPupdateAll();
        ADBupdate(-1);
    }
    if (in.byte() & 1) ADBrefreshSlots();
    ADBupdate(-1);
    // What the input made goes with it (a cross-fade's surface and character, the chips'
    // characters), so each input frees what it allocates and is never rerun as a suspected leak.
    DXGLfreeSurf(kAdbFadeSurf);
    SCRresetState();
    return 0;
}
