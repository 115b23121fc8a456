// Any bytes as the player's compositions and commits (through the host's events and raw in
// the text mode), random keys, limits and widths, through the text-entry step: every buffer
// stays bounded and terminated, in both text modes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/input/ime.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/input/text_helpers.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/text_entry.h"
#include "text/text_print.h"
#include "script/script_state.h"
#include "text/text_state.h"

// The field's printers reach fontconfig, whose own caches live until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

void setUp() {
    host::install(host::makeHeadlessHost());
    DXGLresetState();
    DXGLinit(800, 600, 32, 0x300);
    BLTinit();
    SCRresetState();
    DXGLcreateSurf(60, 64, 32, 0);
}

int32_t s32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void check() {
    // The field text and the committed text stay terminated inside their buffers.
    const int32_t u = STRunitBytes();
    for (const TextEntryField& f : gText.entry.fields)
        if (STRlength(f.text, kFieldTextBytes) > kFieldTextBytes - u) __builtin_trap();
    if (gPlatform.imeComp.resultLen > kImeBufferBytes - u || gPlatform.imeComp.compLen > kImeBufferBytes - u)
        __builtin_trap();
    for (int32_t g = 0; g < kCompGroups; ++g)
        if (gPlatform.imeComp.groupLen[size_t(g)] < 0 || gPlatform.imeComp.groupLen[size_t(g)] > kImeBufferBytes - u)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    gPlatform.imeTextWide = data[0] & 1;
    INPimeAttach();
    gText.entry = {};
    SCRcharAlloc(5)->sourceSurface = 60;
    TextEntryField& f = gText.entry.fields[0];
    const int32_t layout[13] = {5, 40, 8, 24, 10, 32, 20, 24, 1, 2, 3, 4, 0};
    std::memcpy(f.layout, layout, sizeof layout);
    gPlatform.imeRequests.open = 1;
    INPimeUpdate();
    size_t i = 1;
    while (i + 2 <= size) {
        const uint8_t op = data[i] % 6, n = data[i + 1];
        i += 2;
        const size_t take = std::min<size_t>(n, size - i);
        const uint8_t* arg = data + i;
        i += take;
        host::Event e;
        switch (op) {
            case 0:  // a composition from the desktop: cursor, selection, UTF-8 text
                if (take < 2) break;
                e.type = host::EventType::TextEditing;
                e.value = arg[0] % 40;
                e.button = arg[1] % 8;
                e.text.assign(reinterpret_cast<const char*>(arg + 2), take - 2);
                INPimeMessage(e);
                break;
            case 1:  // a commit piece
                e.type = host::EventType::TextInput;
                e.text.assign(reinterpret_cast<const char*>(arg), take);
                INPimeMessage(e);
                break;
            case 2: {  // raw composition in the text mode: half the bytes text, half attributes
                uint8_t text[kImeBufferBytes + 2] = {}, attr[kImeBufferBytes] = {};
                const size_t t = take / 2;
                std::memcpy(text, arg, t);
                std::memcpy(attr, arg + t, take - t);
                INPimeOnComposition(text, attr, int32_t(t), int32_t(take - t));
                break;
            }
            case 3:  // limits and width
                if (take < 4) break;
                gPlatform.imeRequests.limit = int16_t(arg[0] | arg[1] << 8);
                f.layout[1] = int16_t(arg[2] << 8 | arg[3]);
                f.layout[2] = take > 4 ? int8_t(arg[4]) : 8;
                break;
            case 4:  // keys
                if (take < 8) break;
                gPlatform.input.words.fastRepeat = uint32_t(s32(arg));
                gPlatform.input.words.pressed = uint32_t(s32(arg + 4));
                break;
            default: {  // one editing step with a keys mask
                int32_t x, y;
                INPeditText(take >= 4 ? s32(arg) : 0x10, &x, &y);
                gPlatform.input.words = {};
                break;
            }
        }
        check();
    }
    INPeditText(0x10, nullptr, nullptr);
    check();
    INPimeDetach();
    return 0;
}
