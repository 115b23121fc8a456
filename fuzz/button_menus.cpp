// MenuCtrl fed random sub-commands, words and strings, then frame updates with random masks
// and pointer positions: nothing is read or written outside the records, and every call ends.
//
// Only a call defines a menu, and the frame and the level pass write defined menus alone, so
// the menus the calls name are the only records that can hold anything: the next input clears
// just those (the whole table is 8 MB). Now and then every record is checked to be clear, so a
// write outside the named menus is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sim_fuzz_calls.h"
#include "text/button_menu.h"
#include "text/menus.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "text/text_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simfuzz::setUpOnce("gsx-fuzz-button-menus-");
    static bool hosted = false;
    if (!hosted) {
        host::install(host::makeHeadlessHost());
        DXGLinit(800, 600, 32, 0x300);
        DXGLcreateSurf(3, 64, 32, kSurfDib);
        DXGLfillRect(3, nullptr, 0xFF102030);
        hosted = true;
    }
    static uint64_t named = ~uint64_t(0);
    static uint32_t inputs = 0;
    MNUinit(named);
    named = 0;
    if (++inputs % 512 == 0) {
        static const ButtonMenu kClear{};
        for (const ButtonMenu& m : gText.buttonMenus)
            if (std::memcmp(&m, &kClear, sizeof m) != 0) __builtin_trap();
    }
    simfuzz::Input in{data, size};
    std::memset(gScript.vars.data(), 0, sizeof gScript.vars);
    for (int32_t n : {1, 2, 5, 40, 63, 1499}) {
        CharRec* c = SCRcharAlloc(n);
        c->sourceSurface = 3, c->srcW = 64, c->srcH = 32, c->x = n % 700, c->y = n % 500;
    }
    static const int32_t kSubs[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0010, 0x0011, 0x0012, 0x0013, 0x0018, 0x1000,
                                    0x1001, 0x1002, 0x1010, 0x1011, 0x1012, 0x1013, 0x1100, 0x2000, 0x2010, 0x2011,
                                    0x2012, 0x2013, 0x2020, 0x2021, 0x2022, 0x203F, 0xFFFF, 0x77};
    // The last text: 16 double-byte characters and a lead byte, longer than a name's field.
    static const char* kText[] = {"", "label",
                                  ("\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0"
                                   "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82")};
    for (int calls = 0; calls < 400 && in.more(); ++calls) {
        const uint8_t what = in.byte();
        if (what & 1) {
            std::array<int32_t, 16> a{};
            for (auto& v : a) v = in.value();
            // Item words by index: the animation, bindings and links anywhere in the record.
            if (what & 2) a[1] = int32_t(in.byte()) * 2;
            bool wait = false;
            const int32_t menu = int32_t(in.byte() % 66) - 1;
            const int32_t sub = kSubs[in.byte() % (sizeof kSubs / sizeof kSubs[0])];
            const char* text = kText[in.byte() % 3];
            if (menu >= 0 && menu < kButtonMenus) named |= uint64_t(1) << menu;
            MNUcontrol(menu, sub, a, text, wait);
        } else {
            gPlatform.input.mouseX = in.value() % 900 - 50;
            gPlatform.input.mouseY = in.value() % 700 - 50;
            gPlatform.input.words = KeyStatusWords{uint32_t(in.word()), uint32_t(in.word()), uint32_t(in.word()),
                                                   uint32_t(in.word()), uint32_t(in.word())};
            MNUupdateFrame();
        }
    }
    SCRresetState();
    return 0;
}
