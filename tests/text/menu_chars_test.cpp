// The character menu's frames as a table: the pointer, the five masks and the flags frame by
// frame against the result, the highlights and where the movement keys put the pointer. And
// the message-window buttons on a hit map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/well_known.h"
#include "graphics/graphics_state.h"
#include "graphics/paste.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/menu_chars.h"
#include "text/menus.h"
#include "text/mwbt.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = host::makeHeadlessHost();
        hh_ = h.get();
        host::install(std::move(h));
        DXGLresetState();
        ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
        SCRresetState();
        gScript.vars.fill(0);
        gPlatform.input = InputState{};
        MNUinit();
        gMsgHidden = 0, gCursorHide = 0, gText.msgHideRequest = 0, gText.msgShowRequest = 0;
        // Surface 5: an opaque mask; items are 100 x 20 characters of surface 6 at (0, 40 i).
        ASSERT_EQ(DXGLcreateSurf(5, 100, 20, kSurfDib), 1);
        DXGLfillRect(5, nullptr, 0xFFFFFFFF);
        ASSERT_EQ(DXGLcreateSurf(6, 100, 20, kSurfDib), 1);
        for (int32_t i = 0; i < 4; ++i) item(i, 10 + i, 0, 40 * i);
    }
    void TearDown() override {
        SCRresetState();
        DXGLresetState();
        host::uninstall();
    }
    static void item(int32_t i, int32_t ch, int32_t x, int32_t y) {
        CharRec& c = *(gScript.charTable[size_t(ch)] = std::make_unique<CharRec>());
        c.sourceSurface = 6, c.srcW = 100, c.srcH = 20, c.x = x, c.y = y;
        gText.menus.menuSet.tables.chars[i] = ch;
        gText.menus.menuSet.tables.ids[i] = 1;
        gText.menus.menuSet.tables.states[i] = kMenuPresent;
    }
    host::HeadlessHost* hh_ = nullptr;
};

struct Frame {
    int32_t x, y;
    uint32_t pressed = 0, released = 0, repeat = 0;
};

struct Case {
    const char* what;
    std::vector<Frame> frames;
    uint32_t flags;
    int32_t result;      // the variable after the last frame (-5: still running)
    int32_t warpY = -1;  // where the movement keys put the pointer (-1: nowhere)
    int32_t count = 3;
};

constexpr uint32_t kDec = 0x10;

TEST_F(Menus, FramesOfARun) {
    const Case cases[] = {
        {"press and release on item 1", {{10, 45, kDec}, {10, 45, 0, kDec}}, 0, 1},
        {"a tap on item 1: press and release in one frame", {{10, 45, kDec, kDec}}, 0, 1},
        {"press on 1, release on 2", {{10, 45, kDec}, {10, 85, 0, kDec}}, 0, -5},
        {"the same with 0x40 cancels", {{10, 45, kDec}, {10, 85, 0, kDec}}, 0x40, -1},
        {"a release without a press", {{10, 45, 0, kDec}}, 0x40, -5},
        {"a press over nothing, then a release", {{500, 500, kDec}, {10, 45, 0, kDec}}, 0x40, -1},
        {"the cancel button with 0x4", {{500, 500, 0, 0x20}}, 0x4, -1},
        {"the cancel button without 0x4", {{500, 500, 0, 0x20}}, 0, -5},
        {"the other decide buttons", {{10, 5, 0x4000}, {10, 5, 0, 0x8000}}, 0, 0},
        {"poll mode", {{500, 500}}, 0x8000, -2},
        {"outside the rectangle", {{500, 500}}, 0x10, -1},
        {"next with nothing hovered goes to item 0", {{500, 500, 0, 0, 0x8}}, 0, -5, 40 * 0 + 5},
        {"previous with nothing hovered goes to item 2", {{500, 500, 0, 0, 0x4}}, 0, -5, 40 * 2 + 5},
        {"next from item 2 wraps to 0", {{10, 85, 0, 0, 0x2}}, 0, -5, 5},
        {"previous and next: next from the hovered item", {{10, 45, 0, 0, 0x1 | 0x2}}, 0, -5, 85},
        {"one item: the keys never move", {{10, 5, 0, 0, 0x8}}, 0, -5, -1, 1},
        {"count 0 tests and moves nothing", {{10, 5, kDec}, {10, 5, 0, kDec, 0x8}}, 0, -5, -1, 0},
        {"count above 32 is 32", {{10, 45, kDec}, {10, 45, 0, kDec}}, 0, 1, -1, 99},
    };
    for (const Case& k : cases) {
        SetUp();
        gScript.vars[100] = -5;
        gText.menus.menuSet.tables.rect[0] = 0, gText.menus.menuSet.tables.rect[1] = 0,
        gText.menus.menuSet.tables.rect[2] = 300, gText.menus.menuSet.tables.rect[3] = 300;
        const int32_t warps = hh_->capture->warps();
        bool running = true;
        for (const Frame& f : k.frames) {
            ASSERT_TRUE(running) << k.what;
            ++gPlatform.input.frame;
            gPlatform.input.mouseX = f.x, gPlatform.input.mouseY = f.y;
            gPlatform.input.words = KeyStatusWords{f.pressed, f.released, 0, f.repeat, 0};
            running = MNUcharMenuFrame(gText.menus.menuSet, k.count, 100, k.flags, 5, -1);
        }
        EXPECT_EQ(gScript.vars[100], k.result) << k.what;
        EXPECT_EQ(running, k.result == -5) << k.what;
        if (k.warpY < 0) {
            EXPECT_EQ(hh_->capture->warps(), warps) << k.what;
        } else {
            EXPECT_EQ(hh_->capture->warpY(), k.warpY) << k.what;  // (x + m, y + m), m = min(100, 20) / 4
            EXPECT_EQ(hh_->capture->warpX(), 5) << k.what;
        }
        TearDown();
    }
}

// A tap shows its press and its release in one frame. A script that goes straight back to a
// menu (either set) after its decision or cancel runs it again in that frame: the tap is taken
// once, and the next tap is taken again.
TEST_F(Menus, OneTapTakesOneAction) {
    const struct {
        const char* what;
        CharMenuSet* again;
        uint32_t flags, released;
        int32_t result;
    } cases[] = {
        {"a decision, then Menu", &gText.menus.menuSet, 0, kDec, 1},
        {"a decision, then SMenu", &gText.menus.sMenuSet, 0, kDec, 1},
        {"a stray cancel, then Menu", &gText.menus.menuSet, 0x40, kDec, -1},
        {"the cancel button, then Menu", &gText.menus.menuSet, 0x4, 0x20, -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        for (int32_t i = 0; i < 2; ++i) {
            gText.menus.sMenuSet.tables.chars[i] = 10 + i, gText.menus.sMenuSet.tables.ids[i] = 1;
            gText.menus.sMenuSet.tables.states[i] = kMenuPresent;
        }
        ++gPlatform.input.frame;
        gPlatform.input.mouseX = 10,
        gPlatform.input.mouseY = k.flags == 0x40 ? 500 : 45;  // a stray press is over nothing
        gPlatform.input.words = KeyStatusWords{kDec, k.released, kDec, 0, 0};
        gScript.vars[100] = -5;
        EXPECT_FALSE(MNUcharMenuFrame(gText.menus.menuSet, 2, 100, k.flags, 5, -1));
        EXPECT_EQ(gScript.vars[100], k.result);
        // Again in the same frame: the tap is not taken a second time, however often.
        gScript.vars[100] = -5;
        for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(MNUcharMenuFrame(*k.again, 2, 100, k.flags, 5, -1));
        EXPECT_EQ(gScript.vars[100], -5);
        // The next frame's tap is.
        ++gPlatform.input.frame;
        EXPECT_FALSE(MNUcharMenuFrame(*k.again, 2, 100, k.flags, 5, -1));
        EXPECT_EQ(gScript.vars[100], k.result);
        TearDown();
    }
}

TEST_F(Menus, HighlightsFollowThePointerAndTheirForcedBits) {
    gText.menus.menuSet.tables.states[2] |= kMenuForcedOn;
    gText.menus.menuSet.tables.states[1] |= kMenuDisabled;
    gPlatform.input.mouseX = 10, gPlatform.input.mouseY = 45;
    EXPECT_TRUE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1));
    EXPECT_EQ(SCRcharAt(10)->shown, 0);
    EXPECT_EQ(SCRcharAt(11)->shown, 1);  // disabled, but highlighted under the pointer
    EXPECT_EQ(SCRcharAt(12)->shown, 1);  // forced on
    EXPECT_EQ(gText.menus.menuSet.tables.states[1] & (kMenuHovered | kMenuLitNow | kMenuUnlit),
              kMenuHovered | kMenuLitNow);
    // A disabled item is not decided, and the keys pass over it.
    gPlatform.input.words.pressed = kDec;
    MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1);
    gPlatform.input.words = KeyStatusWords{0, kDec, 0, 0, 0};
    EXPECT_TRUE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1));
    gPlatform.input.words = KeyStatusWords{0, 0, 0, 0x8, 0};
    gPlatform.input.mouseX = 10, gPlatform.input.mouseY = 5;
    MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1);
    EXPECT_EQ(hh_->capture->warpY(), 85);
    // Without a mask nothing is hit.
    gPlatform.input.words = KeyStatusWords{};
    gPlatform.input.mouseX = 10, gPlatform.input.mouseY = 5;
    MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, -1, 77);
    EXPECT_EQ(gText.menus.menuSet.tables.states[0] & kMenuHovered, 0u);
    // Overlap: both show, the higher one is hovered and decided.
    SCRcharAt(11)->y = 10;
    gPlatform.input.mouseY = 15;
    gPlatform.input.words.pressed = kDec;
    MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1);
    EXPECT_EQ(SCRcharAt(10)->shown, 1);
    gText.menus.menuSet.tables.states[1] &= ~kMenuDisabled;
    gPlatform.input.words = KeyStatusWords{0, kDec, 0, 0, 0};
    EXPECT_FALSE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1));
    EXPECT_EQ(gScript.vars[100], 1);
    EXPECT_EQ(SCRcharAt(10)->shown, 0);  // a decision hides every highlight
}

TEST_F(Menus, MessageWindowHideAndShowAndVariable94) {
    SCRcharAt(12)->shown = 1;
    gText.menus.menuSet.tables.states[2] |= kMenuForcedOn;
    gText.menus.menuSet.tables.partners[0] = 13, gText.menus.menuSet.tables.count = 1;
    CharRec& partner = *(gScript.charTable[13] = std::make_unique<CharRec>());
    partner.shown = 1;
    gText.msgHideRequest = 2;
    gPlatform.input.mouseX = 10, gPlatform.input.mouseY = 5;
    gPlatform.input.words.pressed = kDec;
    EXPECT_TRUE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0x8000, 5, -1));  // hidden: waits, even in poll mode
    EXPECT_EQ(gMsgHidden, 2);
    EXPECT_EQ(partner.shown, 0);
    EXPECT_EQ(SCRcharAt(12)->shown, 0);
    EXPECT_EQ(SCRcharAt(10)->shown, 0);  // no pointer test while hidden
    EXPECT_EQ(gScript.vars[100], 0);
    gText.msgShowRequest = 1;
    gPlatform.input.words = KeyStatusWords{};
    EXPECT_FALSE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0x8000, 5, -1));
    EXPECT_EQ(gMsgHidden, 0);
    EXPECT_EQ(partner.shown, 1);
    EXPECT_EQ(SCRcharAt(12)->shown, 1);
    EXPECT_EQ(gScript.vars[100], -2);
    // A message-window button under the pointer takes the decide key.
    gScript.vars[kVarMwbtHovered] = 1;
    gPlatform.input.words.pressed = kDec;
    MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1);
    gPlatform.input.words = KeyStatusWords{0, kDec, 0, 0, 0};
    EXPECT_TRUE(MNUcharMenuFrame(gText.menus.menuSet, 3, 100, 0, 5, -1));
    // The SMenu set has no such exception.
    gText.menus.sMenuSet.tables = gText.menus.menuSet.tables;
    gPlatform.input.words = KeyStatusWords{kDec, 0, 0, 0, 0};
    EXPECT_TRUE(MNUcharMenuFrame(gText.menus.sMenuSet, 3, 100, 0, 5, -1));
    gPlatform.input.words = KeyStatusWords{0, kDec, 0, 0, 0};
    EXPECT_FALSE(MNUcharMenuFrame(gText.menus.sMenuSet, 3, 100, 0, 5, -1));
    EXPECT_EQ(gScript.vars[100], 0);
}

TEST_F(Menus, MessageWindowButtonsOnAHitMap) {
    // Hit map: 3 columns of 20 pixels with blue bytes 4, 8 and 12 (buttons 0, 1, 2), then 0..3.
    ASSERT_EQ(DXGLcreateSurf(20, 80, 10, kSurfDib), 1);
    SurfRec* s = DXGLsurf(20);
    uint8_t* px = DXGLlockRec(s, 1);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const uint32_t v = 0xFF000000u | uint32_t(x < 60 ? 4 * (x / 20 + 1) : 3);
            std::memcpy(px + y * s->pitch + x * 4, &v, 4);
        }
    CharRec& hit = *(gScript.charTable[30] = std::make_unique<CharRec>());
    hit.sourceSurface = 20, hit.srcW = 80, hit.srcH = 10, hit.x = 300, hit.y = 300;
    // Button cells: 8 per button on surface 21.
    ASSERT_EQ(DXGLcreateSurf(21, 160, 10, kSurfDib), 1);
    std::vector<SurfCell> cells(17);
    for (int32_t i = 0; i < 16; ++i) cells[size_t(i)] = SurfCell{10 * i, 0, 10, 10, 0, 0};
    ASSERT_EQ(DXGLsetCellTable(21, cells.data(), 1), 1);
    for (int32_t b = 0; b < 3; ++b) {
        CharRec& c = *(gScript.charTable[size_t(31 + b)] = std::make_unique<CharRec>());
        c.sourceSurface = 21;
        gText.menus.mwbtChars[size_t(b)] = 31 + b, gText.menus.mwbtBaseCells[size_t(b)] = 0,
        gText.menus.mwbtHitChars[size_t(b)] = 30;
    }
    const std::array<uint32_t, 4> all{~0u, ~0u, ~0u, ~0u};
    auto at = [](int32_t x) { gPlatform.input.mouseX = 300 + x, gPlatform.input.mouseY = 305; };
    gScript.vars[kVarMwbtEnabled] = 0x7;
    at(45);
    MWBTupdate(3, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0x4);  // blue 12: r = 3, button 2
    EXPECT_EQ(SCRcharAt(33)->srcX, 10 * (2 * 1 + 1));
    EXPECT_EQ(SCRcharAt(31)->srcX, 10 * 2);
    at(70);
    MWBTupdate(3, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0);  // blue 3: no button
    EXPECT_EQ(gScript.vars[kVarMwbtHoveredBefore], 0x4);
    // Disabled: not published, cell base + 0; state 3 over state 2; a state left out of its mask.
    gScript.vars[kVarMwbtDisabled] = 0x1;
    gScript.vars[kVarMwbtState2] = 0x2;
    gScript.vars[kVarMwbtState3] = 0x6;
    at(5);
    MWBTupdate(3, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0);
    EXPECT_EQ(SCRcharAt(31)->srcX, 0);
    EXPECT_EQ(SCRcharAt(32)->srcX, 10 * 6);
    gScript.vars[kVarMwbtDisabled] = 0;
    at(25);
    MWBTupdate(3, {~0u, ~0u, ~0u, ~0x2u}, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0);
    EXPECT_EQ(SCRcharAt(32)->srcX, 10 * 6);
    MWBTupdate(3, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0x2);
    EXPECT_EQ(SCRcharAt(32)->srcX, 10 * 7);
    // Counts are held to 0..32.
    MWBTupdate(-4, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0);
    MWBTupdate(1000, all, 0);
    EXPECT_EQ(gScript.vars[kVarMwbtHovered], 0x2);
}

}  // namespace
