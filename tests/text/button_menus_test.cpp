// Button menus: MenuCtrl's records and conditions, the pointer moves, the item pass, the
// actions with the nearest-item search, and the key pulses, each as a table where it can be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "text/button_menu.h"
#include "text/menus.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

class ButtonMenus : public ::testing::Test {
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
    }
    void TearDown() override {
        SCRresetState();
        DXGLresetState();
        host::uninstall();
    }
    int32_t ctrl(int32_t menu, int32_t sub, std::vector<int32_t> args, const char* s = "") {
        std::array<int32_t, 16> a{};
        std::copy(args.begin(), args.end(), a.begin());
        return MNUcontrol(menu, sub, a, s, wait_);
    }
    // Item i of menu 0: an opaque 40 x 20 character n at (x, y).
    void item(int32_t i, int32_t n, int32_t x, int32_t y, uint32_t flags, int32_t kind = 2) {
        if (!DXGLsurf(7)) {
            DXGLcreateSurf(7, 40, 20, kSurfDib);
            DXGLfillRect(7, nullptr, 0xFFFFFFFF);
        }
        CharRec& c = *(gScript.charTable[size_t(n)] = std::make_unique<CharRec>());
        c.sourceSurface = 7, c.srcW = 40, c.srcH = 20, c.x = x, c.y = y;
        ctrl(0, 0x1000, {i, kind, int32_t(flags), n});
    }
    host::HeadlessHost* hh_ = nullptr;
    bool wait_ = false;
};

TEST_F(ButtonMenus, WordsConditionsAndLevels) {
    EXPECT_EQ(ctrl(0, 0x0000, {5, 0x2, 9, 1, 2, 3, 4}), 0);
    const ButtonMenu& m = gText.buttonMenus[0];
    EXPECT_EQ(m.flags, 0x3u);
    EXPECT_EQ(MNUgetWord(m, 92), 9);
    EXPECT_EQ(MNUgetWord(m, 80), 4);
    MNUsetWord(gText.buttonMenus[0], 300, -1);
    EXPECT_EQ(ctrl(0, 0x0010, {76, 6, 16}), 6);
    EXPECT_EQ(ctrl(0, 0x0010, {76, 0, 99}), 6);  // another op reads
    EXPECT_EQ(ctrl(0, 0x0010, {285, 1, 0}), 0);  // outside the header
    EXPECT_EQ(ctrl(0, 0x0011, {82, 14, 1, 2, 3}), 0);
    EXPECT_EQ(MNUgetWord(m, 84), 3);
    EXPECT_EQ(ctrl(0, 0x0011, {280, 6, 7}), 0);  // reaches past the header: nothing
    EXPECT_EQ(MNUgetWord(m, 280), 0);
    EXPECT_EQ(ctrl(0, 0x0011, {82, 15, 9}), 0);  // above 14: nothing
    EXPECT_EQ(MNUgetWord(m, 82), 1);
    // op 16 value 1 on -1, test 242: 0, the word unchanged, the command waits.
    MNUsetWord(gText.buttonMenus[0], 76, -1);
    EXPECT_EQ(ctrl(0, 0x0012, {76, 1, 16, 242}), 0);
    EXPECT_TRUE(wait_);
    EXPECT_EQ(MNUgetWord(m, 76), -1);
    const int32_t tests[][3] = {{240, 0, 1},  {241, 0, 0}, {242, 1, 1}, {243, -1, 0},
                                {244, -1, 1}, {245, 0, 1}, {7, 9, 9}};
    for (const auto& t : tests) {
        MNUsetWord(gText.buttonMenus[0], 76, t[1]);
        EXPECT_EQ(ctrl(0, 0x0012, {76, 0, 99, t[0]}), t[2]) << t[0];
    }
    // Conditions: active (input on), available (not suspended).
    EXPECT_EQ(ctrl(0, 0x0013, {1, 1}), 1);
    EXPECT_EQ(ctrl(0, 0x0013, {0, -1}), 0);
    EXPECT_TRUE(wait_);
    EXPECT_EQ(ctrl(0, 0x0013, {-1, 0}), 0);
    // Levels: mode 1 test 241 raises the menus whose word 1 differs from 5; 15 stays 15.
    ctrl(1, 0x0000, {6});
    ctrl(2, 0x0000, {5});
    gText.buttonMenus[2].flags |= 0xF00;
    ctrl(0, 0x0018, {1, 1, 5, 241});
    EXPECT_EQ(MNUlevel(gText.buttonMenus[0].flags), 0);
    EXPECT_EQ(MNUlevel(gText.buttonMenus[1].flags), 1);
    ctrl(0, 0x0018, {1, 1, 99, 241});
    EXPECT_EQ(MNUlevel(gText.buttonMenus[2].flags), 15);
    ctrl(0, 0x0018, {0, 1, 6});
    EXPECT_EQ(MNUlevel(gText.buttonMenus[1].flags), 1);
    ctrl(0, 0x0018, {-1, 1, 6});
    EXPECT_EQ(MNUlevel(gText.buttonMenus[1].flags), 0);
    // Out of range, unknown subs, strings, jump slots.
    EXPECT_EQ(ctrl(64, 0x0000, {}), 0);
    EXPECT_EQ(ctrl(3, 0x0777, {}), 3);
    EXPECT_EQ(ctrl(0, 0x1010, {64, 0, 0, 0}), 0);
    ctrl(0, 0x0001, {}, "a name longer than thirty-one bytes of text");
    EXPECT_EQ(std::strlen(m.name), 31u);
    std::strcpy(gScript.curModuleName, "script_a");
    ctrl(0, 0x0003, {2}, "there");
    EXPECT_STREQ(m.jumpModules[2], "script_a");
    EXPECT_STREQ(m.jumpLabels[2], "there");
    ctrl(0, 0x0003, {8}, "nowhere");
    std::memset(gScript.curModuleName, 'x', 40);
    gScript.curModuleName[40] = 0;
    ctrl(0, 0x0003, {3}, "far");
    EXPECT_STREQ(m.jumpLabels[3], "");  // a module name too long for its field is refused
    EXPECT_EQ(ctrl(7, 0xFFFF, {}), 7);
    EXPECT_EQ(gText.buttonMenus[0].flags, 0u);
}

// A jump slot names the module of the task that set it, not the module entered last, which
// a character task's Return in the frame before may have made its own.
TEST_F(ButtonMenus, AJumpSlotTakesTheAskingTasksOwnModule) {
    gScript.slots[1].baseName = "story", gScript.slots[1].path = "story.gks";
    gScript.curModuleSlot = 1;
    std::strcpy(gScript.curModuleName, "anim.gks");
    ctrl(0, 0x0003, {1}, "here");
    EXPECT_STREQ(gText.buttonMenus[0].jumpModules[1], "story.gks");
    EXPECT_STREQ(gText.buttonMenus[0].jumpLabels[1], "here");
    gScript.slots[1].baseName.clear(), gScript.slots[1].path.clear();
    gScript.curModuleSlot = 0;
}

TEST_F(ButtonMenus, InitClearsTheRecordsItIsGivenAndTheRestOfTheState) {
    ctrl(3, 0x0000, {1, 0, 9}, "");
    ctrl(3, 0x1001, {5}, "third");
    ctrl(63, 0x0000, {2}, "");
    ctrl(63, 0x1011, {63, 400, 2, 11, 12});
    ctrl(5, 0x0001, {}, "fifth");
    ctrl(0, 0x2000, {1, 1});
    ASSERT_EQ(gText.menus.mode, 1);
    static const ButtonMenu kClear{};
    auto clear = [](int32_t m) { return std::memcmp(&gText.buttonMenus[size_t(m)], &kClear, sizeof kClear) == 0; };
    MNUinit((uint64_t(1) << 3) | (uint64_t(1) << 63));
    EXPECT_TRUE(clear(3));
    EXPECT_TRUE(clear(63));
    EXPECT_FALSE(clear(5));  // not asked for
    EXPECT_STREQ(gText.buttonMenus[5].name, "fifth");
    EXPECT_EQ(gText.menus.mode, 0);  // the rest of the state starts again whatever the records
    MNUinit();
    for (int32_t m = 0; m < kButtonMenus; ++m) EXPECT_TRUE(clear(m)) << m;
}

struct MoveCase {
    const char* what;
    uint32_t kind;
    int32_t fromX, fromY, toX, toY, length;
    std::vector<int32_t> xs;  // x in each frame
    int32_t finishedIn;       // the frame whose pointer move reports finished (0: never)
};

TEST_F(ButtonMenus, PointerMoves) {
    const MoveCase cases[] = {
        {"linear", 1, 0, 0, 100, 50, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}, 11},
        {"sine", 2, 0, 0, 100, 0, 4, {38, 70, 92, 100, 100}, 5},
        {"cosine", 4, 0, 0, 100, 0, 2, {50, 100, 100}, 3},
        {"speed 10 over 25", 16, 0, 0, 25, 0, 10, {10, 20, 25}, 3},
        {"speed over no distance", 16, 30, 30, 30, 30, -5, {30}, 1},
        {"length 0 never ends", 16, 0, 0, 25, 0, 0, {0, 0, 0, 0, 0, 0}, 0},
        {"other kinds hold", 7, 5, 5, 90, 90, 3, {5, 5, 5}, 0},
    };
    for (const MoveCase& k : cases) {
        SetUp();
        gPlatform.input.mouseX = k.fromX, gPlatform.input.mouseY = k.fromY;
        ctrl(0, 0x2000, {1, 0});
        ctrl(0, 0x2010, {int32_t(k.kind), k.toX, k.toY, k.length});
        int32_t finished = 0;
        for (size_t f = 0; f < k.xs.size(); ++f) {
            MNUupdateFrame();
            EXPECT_EQ(gText.menus.mouse[0], k.xs[f]) << k.what << " frame " << f + 1;
            if (!finished && ctrl(0, 0x2012, {}) == 1 && (gText.menus.pointerMove.kind >> 16) != 0)
                finished = int32_t(f) + 1;
        }
        EXPECT_EQ(finished, k.finishedIn) << k.what;
        EXPECT_EQ(uint32_t(gPlatform.input.keyMouse) >> 31, 1u);
        TearDown();
    }
    SetUp();
    // The sine steps against libm.
    const int32_t sine[4] = {38, 70, 92, 100};
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(int32_t(100 * std::sin(M_PI / 2 * n / 4)), sine[n - 1]);
    // With no move running the pointer is held at the menu pointer.
    gPlatform.input.mouseX = 200, gPlatform.input.mouseY = 100;
    ctrl(0, 0x2000, {1, 0});
    gPlatform.input.mouseX = 250;
    MNUupdateFrame();
    EXPECT_EQ(gPlatform.input.mouseX, 200);
    EXPECT_EQ(hh_->capture->warpX(), 200);
    ctrl(0, 0x2000, {0, 0});
    MNUupdateFrame();
    EXPECT_EQ(uint32_t(gPlatform.input.keyMouse) >> 31, 0u);
}

TEST_F(ButtonMenus, HoverBindingsAndTheDisplayStrips) {
    ctrl(0, 0x0000, {0, int32_t(kBmInputOn | kBmDisplayOn)});
    const uint32_t on = kBiInputOn | kBiLookOn;
    item(0, 20, 100, 100, on);
    item(1, 21, 120, 100, on | kBiStopTest);  // overlaps item 0 and 2
    item(2, 22, 130, 100, on);
    ButtonMenu& m = gText.buttonMenus[0];
    for (int32_t i = 0; i < 3; ++i) {
        m.items[i].surface = 7;
        for (int32_t s = 0; s < 8; ++s) m.items[i].anim[s][0] = AnimEntry{s, 0, 0, 0};
        // Binding 4 (decide): on the press while hovered, action 1 then 243 (variable 300 = 7).
        m.items[i].bindings[4] = ButtonBinding{0x01010000u | 0x01 | 0xF3 << 8, {300 + i, 7, 0}};
    }
    gPlatform.input.mouseX = 135, gPlatform.input.mouseY = 105;
    gPlatform.input.words.pressed = 0x10;
    MNUupdateFrame();
    EXPECT_TRUE(m.items[0].state & kBsHovered);
    EXPECT_TRUE(m.items[1].state & kBsHovered);
    EXPECT_FALSE(m.items[2].state & kBsHovered);  // item 1 ended the test
    EXPECT_EQ(m.items[1].state & (kBsDecided | kBsLookMask), kBsDecided | 0x01000000u);
    EXPECT_EQ(gScript.vars[301], 7);
    EXPECT_EQ(gScript.vars[302], 0);  // not hovered
    EXPECT_EQ(SCRcharAt(21)->shown, 1);
    // Strip 2 × look 1 + hovered = 3: cell 3 of surface 7 has no cell table, so the rectangle stays.
    EXPECT_EQ(m.items[2].frame, 0);
    // Next frame the decide bit is gone.
    gPlatform.input.words = KeyStatusWords{};
    MNUupdateFrame();
    EXPECT_FALSE(m.items[1].state & kBsDecided);
    // Not displayed: hidden.
    m.flags |= kBmDisplayOff;
    MNUupdateFrame();
    EXPECT_EQ(SCRcharAt(21)->shown, 0);
    // A jump to slot 9 stays pending.
    m.flags |= kBmJump;
    m.state |= 9u << 16;
    MNUupdateFrame();
    EXPECT_TRUE(m.flags & kBmJump);
}

TEST_F(ButtonMenus, AnimationFramesAndLinks) {
    ctrl(0, 0x0000, {0, int32_t(kBmDisplayOn)});
    item(0, 20, 0, 0, 0);
    ButtonMenuItem& it = gText.buttonMenus[0].items[0];
    it.surface = 7;
    // Strip 0: frame 0 two frames, then frame 1 one frame linking back by -2 (to 0).
    it.anim[0][0] = AnimEntry{-103, 0, 2, 0};
    it.anim[0][1] = AnimEntry{-104, 0, 1, -2};
    std::vector<int32_t> frames, shown;
    for (int32_t f = 0; f < 6; ++f) {
        MNUupdateFrame();
        frames.push_back(it.frame);
        shown.push_back(SCRcharAt(20)->shown);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 0, 1, 1, 0, 1}));
    // A link out of 0..7 restarts at frame 0; a frame of no duration stays.
    it.anim[0][1].next = 40;
    it.frame = 1, it.timer = 0;
    MNUupdateFrame();
    EXPECT_EQ(it.frame, 0);
    it.anim[0][0].duration = 0;
    for (int32_t f = 0; f < 3; ++f) MNUupdateFrame();
    EXPECT_EQ(it.frame, 0);
    it.frame = 77;
    MNUupdateFrame();
    EXPECT_EQ(it.frame, 0);
}

TEST_F(ButtonMenus, AFrameOfNoDurationHandsOverToFrameZeroAtOnce) {
    ctrl(0, 0x0000, {0, int32_t(kBmDisplayOn)});
    item(0, 20, 0, 0, 0);
    ButtonMenuItem& it = gText.buttonMenus[0].items[0];
    it.surface = 7;
    // Frame 0 shows for three frames, frame 1 for none: a period of three, frame 1 in every third.
    it.anim[0][0] = AnimEntry{-103, 0, 3, 0};
    it.anim[0][1] = AnimEntry{-104, 0, 0, 0};
    std::vector<int32_t> frames, shown;
    for (int32_t f = 0; f < 9; ++f) {
        MNUupdateFrame();
        frames.push_back(it.frame);
        shown.push_back(SCRcharAt(20)->shown);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 0, 1, 1, 0, 1, 1, 0}));
}

TEST_F(ButtonMenus, ActionsAndTheNearestItem) {
    ctrl(0, 0x0000, {0, int32_t(kBmInputOn | kBmDisplayOn)});
    const uint32_t on = kBiInputOn | kBiLookOn;
    item(0, 20, 100, 100, on);
    item(1, 21, 200, 100, on);
    item(2, 22, 300, 100, on);
    ButtonMenu& m = gText.buttonMenus[0];
    for (int32_t i = 0; i < 3; ++i) m.items[i].xOrder = 10 * (i + 1);
    struct Case {
        uint32_t search;
        int32_t x;  // where the pointer goes from item 0 (-1: nowhere)
    };
    const Case cases[] = {{0x01, 220}, {0x11, -1}, {0x31, 320}, {0x21, 220}, {0x09, -1}, {0x0901, 220}, {0, -1}};
    for (const Case& k : cases) {
        const int32_t warps = hh_->capture->warps();
        int32_t used = 0;
        const int32_t p[1] = {int32_t(k.search)};
        EXPECT_EQ(MNUrunAction(0, 0, 0xFF, p, &used), 1);
        EXPECT_EQ(used, 1);
        if (k.x < 0) {
            EXPECT_EQ(hh_->capture->warps(), warps) << k.search;
        } else {
            EXPECT_EQ(hh_->capture->warpX(), k.x) << k.search;
            EXPECT_EQ(hh_->capture->warpY(), 110) << k.search;
        }
    }
    // Equal keys: with at most five candidates the first found wins.
    m.items[2].xOrder = 20;
    const int32_t p1[1] = {1};
    MNUrunAction(0, 0, 0xFF, p1, nullptr);
    EXPECT_EQ(hh_->capture->warpX(), 220);

    // The step actions.
    ButtonMenuItem& it = m.items[0];
    it.pointer[0] = 5;
    int32_t used = 0;
    const int32_t five[1] = {5};
    EXPECT_EQ(MNUrunAction(0, 0, 0x12, five, &used), 1);
    EXPECT_EQ(it.pointer[0], 5);
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(it.state & kBsPointerStepped);
    const int32_t nine[1] = {9};
    MNUrunAction(0, 0, 0x22, nine, nullptr);
    EXPECT_EQ(it.pointer[1], 1);
    EXPECT_TRUE(it.state & kBsPointerStepped);
    MNUrunAction(0, 0, 0x43, five, nullptr);
    EXPECT_EQ(it.values[3], 0);
    MNUrunAction(0, 0, 0x44, five, nullptr);
    EXPECT_EQ(it.values[3], 1);
    EXPECT_TRUE(it.state & kBsValueStepped);
    const int32_t set[2] = {100, 7};
    used = 0;
    EXPECT_EQ(MNUrunAction(0, 0, 243, set, &used), 1);
    EXPECT_EQ(gScript.vars[100], 7);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(MNUrunAction(0, 0, 0x55, set, &used), 0);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(MNUrunAction(0, 64, 1, set, &used), 0);
    EXPECT_EQ(MNUrunAction(64, 0, 1, set, &used), 0);
}

TEST_F(ButtonMenus, AKeyPressOfPulses) {
    // Channel -1, count 2, d0 = 5, d1 = 10, control 0x1F, the input blocked.
    ctrl(0, 0x2000, {0, 1});
    ctrl(0, 0x2020, {0x1F, -1, 0x10, 2, 5, 10, 0, 0, 0, 0});
    std::vector<int32_t> pressed, held, released;
    int32_t doneAt = 0;
    for (int32_t f = 1; f <= 17; ++f) {
        gPlatform.input.words.pressed = 0x20;  // blocked: never reaches the frame
        MNUupdateFrame();
        if (gText.menus.input.pressed & 0x10) pressed.push_back(f);
        if (gText.menus.input.held & 0x10) held.push_back(f);
        if (gText.menus.input.released & 0x10) released.push_back(f);
        EXPECT_EQ(gText.menus.input.pressed & 0x20, 0u);
        if (!doneAt && ctrl(0, 0x2022, {}) == 1) doneAt = f;
    }
    EXPECT_EQ(pressed, std::vector<int32_t>{5});
    EXPECT_EQ(held, (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(released, std::vector<int32_t>{15});
    EXPECT_EQ(doneAt, 16);
    // An odd step count keeps writing after the channel finished.
    ctrl(0, 0x2020, {0x8, 3, 0x4, 1, 2, 0, 0, 0, 0, 0});
    for (int32_t f = 0; f < 5; ++f) MNUupdateFrame();
    EXPECT_TRUE(gText.menus.keyPulseControl & (1u << 19));
    EXPECT_EQ(gText.menus.input.repeat & 0x4, 0x4u);
    EXPECT_EQ(ctrl(0, 0x2021, {2, 3, 2}), 1);  // the step count
}

}  // namespace

namespace {

TEST_F(ButtonMenus, TheShellSortsLargerGapsReorderEqualKeys) {
    // Seven candidates with x orders 5, 3, 7, 7, 3, 7, 7: the gap-4 pass moves the second 3
    // (item 5) before the first (item 2), so item 5 is the target.
    ctrl(0, 0x0000, {0, int32_t(kBmInputOn | kBmDisplayOn)});
    const int32_t xs[] = {0, 5, 3, 7, 7, 3, 7, 7};
    for (int32_t i = 0; i < 8; ++i) {
        item(i, 20 + i, 50 * i, 0, kBiInputOn | kBiLookOn);
        gText.buttonMenus[0].items[i].xOrder = xs[i];
    }
    const int32_t p[1] = {1};
    MNUrunAction(0, 0, 0xFF, p, nullptr);
    EXPECT_EQ(hh_->capture->warpX(), 50 * 5 + 20);
    // Five candidates: the plain insertion sort keeps the first found.
    gText.buttonMenus[0].items[6].flags = 0, gText.buttonMenus[0].items[7].flags = 0;
    MNUrunAction(0, 0, 0xFF, p, nullptr);
    EXPECT_EQ(hh_->capture->warpX(), 50 * 2 + 20);
}

}  // namespace
