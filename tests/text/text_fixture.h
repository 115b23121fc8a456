#pragma once
// A fresh text room on the headless host with the two IPA faces: the back page up, the
// font tables empty, and helpers to run a command handler with literal arguments, set up
// the usual fonts and make a window with its character and surface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/shared_state.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/variables.h"
#include "testkit/testkit.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/palettes.h"
#include "text/speakers.h"
#include "text/text_commands.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace textfx {

inline const std::string kGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";  // IPAゴシック
inline const std::string kMincho = "IPA\x96\xBE\x92\xA9";                  // IPA明朝

// A command call with literal arguments, as the interpreter hands them to a handler.
class Call {
public:
    Call& i(int32_t v) {
        ops_.push_back(SCRmakeOperand(kTagInt, v));
        return *this;
    }
    Call& s(const std::string& t) {
        ops_.push_back(SCRmakeOperand(kTagString, int32_t(strings_.size())));
        strings_ += t;
        strings_ += '\0';
        return *this;
    }
    void run(void (*handler)(ArgCursor&)) {
        gScript.args = &gScript.argStack;
        gScript.argStack.depth = 0;
        for (const ScrToken& t : ops_) SCRpushArg(t);
        gScript.argStack.depth = 0;
        gScript.argStrings = std::span<const char>(strings_.data(), strings_.size());
        ArgCursor c{0, int8_t(ops_.size()), 0, 0};
        handler(c);
        gScript.argStrings = {};
    }

private:
    std::vector<ScrToken> ops_;
    std::string strings_;
};

// Slot 0 takes the Gothic face, slot 1 the Mincho face; size entry 0 is 20 x 10, 1 is 24 x 12
// and 2 is 12 x 6; codes 24, 25 (Mincho), 18 and 9 use them (their default cells fit).
inline void usualFonts() {
    Call().i(0).i(0x100).run(CmdFontCtrl);
    Call().i(0).i(0x111).i(0).i(1).run(CmdFontCtrl);
    Call().i(0).i(0x111).i(1).i(1).run(CmdFontCtrl);
    Call().i(0).i(0x112).i(0).s("\x83\x53\x83\x56\x83\x62\x83\x4E").run(CmdFontCtrl);
    Call().i(0).i(0x112).i(1).s("\x96\xBE\x92\xA9").run(CmdFontCtrl);
    Call().i(0).i(0x121).i(0).i(20).i(10).i(400).run(CmdFontCtrl);
    Call().i(0).i(0x121).i(1).i(24).i(12).i(400).run(CmdFontCtrl);
    Call().i(0).i(0x131).i(24).i(0).i(0).run(CmdFontCtrl);
    Call().i(0).i(0x131).i(25).i(1).i(0).run(CmdFontCtrl);
    Call().i(0).i(0x131).i(18).i(0).i(1).run(CmdFontCtrl);
    Call().i(0).i(0x121).i(2).i(12).i(6).i(400).run(CmdFontCtrl);
    Call().i(0).i(0x131).i(9).i(0).i(2).run(CmdFontCtrl);
    Call().i(0).i(0).run(CmdFontCtrl);
}

// Window id with character id showing a w x h surface filled with its colour key at (x, y),
// made current; TSet with the code and text colour 1.
inline TextWindow& window(int32_t id, int32_t surf, int32_t w, int32_t h, int32_t code, int32_t x = 0, int32_t y = 0,
                          int32_t flags = 0) {
    CharRec& c = *(gScript.charTable[size_t(id)] = std::make_unique<CharRec>());
    EXPECT_EQ(DXGLcreateSurf(surf, w, h, kSurfDib), 1);
    DXGLfillRect(surf, nullptr, 0xFF00FF00);
    c.sourceSurface = surf;
    c.srcW = w;
    c.srcH = h;
    c.x = x;
    c.y = y;
    c.colourKey = 0xFF00FF00;
    c.shown = 1;
    Call().i(id).i(code).i(0).i(0).i(0).i(1).i(0).i(flags).run(CmdTSet);
    gText.curWindow = &TXTfindWindow(id);
    gText.curWindowId = id;
    return *gText.curWindow;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::pinFonts("ipa");
        auto h = host::makeHeadlessHost();
        hh_ = h.get();
        host::install(std::move(h));
        DXGLresetState();
        ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
        BLTinit();
        SCRresetState();
        gScript.vars.fill(0);
        TXTresetState();
    }
    void TearDown() override {
        TXTresetState();
        SCRresetState();
        DXGLresetState();
        host::uninstall();
    }

    static void usualFonts() { textfx::usualFonts(); }
    static TextWindow& window(int32_t id, int32_t surf, int32_t w, int32_t h, int32_t code, int32_t x = 0,
                              int32_t y = 0, int32_t flags = 0) {
        return textfx::window(id, surf, w, h, code, x, y, flags);
    }

    static uint32_t pixel(int32_t surf, int32_t x, int32_t y) {
        SurfRec* r = DXGLsurf(surf);
        uint32_t v;
        std::memcpy(&v, DXGLlockRec(r, 1) + int64_t(y) * r->pitch + int64_t(x) * 4, 4);
        return v;
    }
    static int32_t count(int32_t surf, uint32_t v) {
        SurfRec* r = DXGLsurf(surf);
        int32_t n = 0;
        for (int32_t y = 0; y < r->height; ++y)
            for (int32_t x = 0; x < r->width; ++x) n += pixel(surf, x, y) == v;
        return n;
    }

    host::HeadlessHost* hh_ = nullptr;
};

}  // namespace textfx
