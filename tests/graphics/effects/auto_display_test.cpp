// The automatic display on a block of script variables (a kind-0 link), so every word it
// writes can be read back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "effects_fixture.h"
#include "graphics/auto_display.h"
#include "graphics/draw_list.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

using effectsfx::Effects;

// Plays timed display steps on blocks of script words and checks, frame by frame, what they write.
// The tests store step records with step, queue them in a slot with start, then call ADBupdate
// once per frame and read back the words, the slot's state or the surfaces. SetUp points link 0 at
// variable 100 and fills the block, so expected positions are counted from 400 and 300. A link
// must be set before start, because a running slot keeps the target it began with.
constexpr int32_t kBase = 100;  // the block's first variable
int32_t& word(int32_t w) { return gScript.vars[size_t(kBase + w)]; }
// Some words hold the bits of a float: 1.0f is stored as 1065353216, so an ordinary integer
// conversion would give the wrong value.
float wordF(int32_t w) { return std::bit_cast<float>(word(w)); }
constexpr std::array<int32_t, 8> kNone{-1, -1, -1, -1, -1, -1, -1, -1};

struct Auto : Effects {
    void SetUp() override {
        Effects::SetUp();
        gScript.vars.fill(0);
        ADBsetLink(0, 0, kBase);
        word(6) = 400, word(7) = 300, word(8) = 100, word(9) = 5;
        word(17) = word(18) = std::bit_cast<int32_t>(1.0f);
        word(23) = 1;
    }
    void TearDown() override {
        gScript.vars.fill(0);
        Effects::TearDown();
    }
    // The flags take place 0 and the parameters follow from place 1. Nothing checks the count, so
    // p may hold at most 15 numbers.
    static void step(int32_t n, int32_t kind, uint32_t flags, std::initializer_list<int32_t> p) {
        std::array<int32_t, 16> v{};
        v[0] = int32_t(flags);
        size_t i = 1;
        for (int32_t x : p) v[i++] = x;
        ADBsetStep(n, kind, v);
    }
    // Steps and durations pair up by position, at most eight of each; places not given stay -1 and
    // 0. The result is a success value and not the slot number: the first start answers 1 and runs
    // in slot 0.
    static int32_t start(std::initializer_list<int32_t> steps, std::initializer_list<int32_t> durations,
                         int32_t link = 0) {
        std::array<int32_t, 8> s = kNone, d{};
        size_t i = 0;
        for (int32_t x : steps) s[i++] = x;
        i = 0;
        for (int32_t x : durations) d[i++] = x;
        return ADBstartSlot(link, s, d);
    }
    static bool active(int32_t slot) { return gGraphics.autoDBSlots[size_t(slot)].state & kAdbActive; }
};

// Over ten frames the tween adds 100 / 10 = 10 and 50 / 10 = 5 a frame. When the tenth frame
// reaches 500 and 350, the same ADBupdate goes on to the zero-length picture step, so word 23
// drops to 0 and the slot ends without an eleventh frame.
TEST_F(Auto, TweenOfTenLandsInItsTenthFrameAndTheNextStepRunsThen) {
    step(10, kAdbTween, 0, {100, 0, 100, 50, 100, 7});
    step(11, kAdbCharPicture, 0, {0, 0, 5});  // a picture number below 1000 hides
    ASSERT_EQ(start({10, 11}, {10, 0}), 1);
    for (int i = 1; i <= 10; ++i) {
        ADBupdate(-1);
        EXPECT_EQ(word(6), 400 + 10 * i) << i;
        EXPECT_EQ(word(7), 300 + 5 * i) << i;
        EXPECT_EQ(word(23), i < 10 ? 1 : 0) << i;
        EXPECT_EQ(active(0), i < 10) << i;
    }
    EXPECT_EQ(word(9), 7);
    EXPECT_EQ(word(8), 100);
    EXPECT_EQ(word(24), 1);
    EXPECT_FLOAT_EQ(wordF(17), 1.0f);
}

// A step of duration 0 uses up no frame. One update passes the first three steps and still gives
// the tween its first frame of four, 400 + 100 / 4 = 425. Positions count from 0, so the tween is
// at 3.
TEST_F(Auto, ThreeOneShotsAndATweenTakeEffectInOneFrame) {
    ASSERT_EQ(DXGLcreateSurf(5, 4, 4, 0), 1);
    setPixel(5, 0, 0, 0xFF808080u);
    // The colour curve finds the surface to filter through word 3 of the block.
    word(3) = 5;
    step(20, kAdbColourCurve, 0, {255, 0, 0x000000, 0x000000, 0x000000, 0x000000});  // everything to black
    step(21, kAdbMotionSetup, 0, {1, 2, 3, 4, 5});
    step(22, kAdbCharPicture, 0, {0, 0, 999});
    step(23, kAdbTween, 0, {100, 0, 100, 0, 100, 5});
    ASSERT_EQ(start({20, 21, 22, 23}, {0, 0, 0, 4}), 1);
    ADBupdate(-1);
    EXPECT_EQ(pixel(5, 0, 0), 0xFF000000u);  // filtered in place, alpha kept
    EXPECT_EQ(word(23), 0);
    EXPECT_EQ(word(6), 425);  // a quarter of the tween
    EXPECT_EQ(gGraphics.autoDBSlots[0].position, 3);
    EXPECT_EQ(gGraphics.autoDBSlots[0].timer, 1);
}

TEST_F(Auto, HeldLastStepStaysAndRepeatWraps) {
    step(30, kAdbTween, kAdbHold, {100, 0, 100, 0, 100, 5});
    ASSERT_EQ(start({30}, {5}), 1);
    for (int i = 0; i < 20; ++i) ADBupdate(-1);
    EXPECT_TRUE(active(0));
    // The timer counts on, and the tween's sum with it.
    EXPECT_EQ(gGraphics.autoDBSlots[0].timer, 20);
    // A frame adds 100 / 5 = 20, so the held tween has run past its end value of 500 and reached
    // 800.
    EXPECT_EQ(word(6), 400 + 20 * 20);
    step(31, kAdbTween, kAdbHold | kAdbRepeat, {100, 0, 100, 0, 100, 5});
    // Slot 0 is still held, so this start takes slot 1. Seven frames of a five-frame step leave
    // its timer at 7 - 5 = 2.
    ASSERT_EQ(start({31}, {5}), 1);
    for (int i = 0; i < 7; ++i) ADBupdate(1);
    EXPECT_TRUE(active(1));
    EXPECT_EQ(gGraphics.autoDBSlots[1].timer, 2);
}

TEST_F(Auto, FastForwardFinishesASixtyFrameTween) {
    step(40, kAdbTween, 0, {100, 0, 100, 50, 100, 7});
    ASSERT_EQ(start({40}, {60}), 1);
    ADBupdate(-1);
    // One frame of sixty is 100 / 60 = 1.67, and the word keeps only the whole part.
    EXPECT_EQ(word(6), 401);
    gGraphics.autoDBSlots[0].state |= kAdbFastForward;
    ADBupdate(-1);
    EXPECT_EQ(word(6), 500);
    EXPECT_EQ(word(7), 350);
    EXPECT_FALSE(active(0));
}

// Both slots reach the fade in one update, but there is a single fade character and surface. Slot
// 1 takes them over and slot 0 loses its begun bit, so only one fade runs down.
TEST_F(Auto, TwoCrossFadesInOneFrameMakeOneFadeInTheLaterSlot) {
    ASSERT_EQ(DXGLcreateSurf(7, 800, 600, 0), 1);
    setPixel(7, 3, 3, 0xFF00FF00u);
    gGraphics.thumbSource = 7;
    step(50, kAdbCrossFade, 0, {});
    ASSERT_EQ(start({50}, {10}), 1);
    ASSERT_EQ(start({50}, {10}), 1);
    ADBupdate(-1);
    ASSERT_NE(SCRcharAt(kAdbFadeChar), nullptr);
    EXPECT_EQ(pixel(kAdbFadeSurf, 3, 3), 0xFF00FF00u);
    EXPECT_FALSE(gGraphics.autoDBSlots[0].state & kAdbBegun);
    EXPECT_TRUE(gGraphics.autoDBSlots[1].state & kAdbBegun);
    EXPECT_EQ(gGraphics.draw.overlayHidden, 1);
    const CharRec& c = *SCRcharAt(kAdbFadeChar);
    EXPECT_EQ(c.orderKey, 990);
    EXPECT_EQ(c.alphaMode, 1);
    // The alpha falls with the frames left: 9 of 10 give 229, and 5 of 10 give 127 after the fifth
    // update. At the tenth the character and surface are released and the overlay is shown again.
    EXPECT_EQ(c.alpha, 9 * 255 / 10);
    for (int i = 2; i <= 5; ++i) ADBupdate(-1);
    EXPECT_EQ(SCRcharAt(kAdbFadeChar)->alpha, 127);
    for (int i = 6; i <= 10; ++i) ADBupdate(-1);
    EXPECT_EQ(SCRcharAt(kAdbFadeChar), nullptr);
    EXPECT_EQ(DXGLsurf(kAdbFadeSurf), nullptr);
    EXPECT_EQ(gGraphics.draw.overlayHidden, 0);
    EXPECT_FALSE(active(0) || active(1));
}

TEST_F(Auto, EasedMotionFollowsTheCosineAndTheArcTheCircle) {
    word(33) = 400, word(34) = 300;  // the motion's centre
    step(60, kAdbMotionSetup, 0, {100, 200, 0, 100, 5});
    step(61, kAdbMotion, 0, {1});
    step(62, kAdbMotionSetup, 0, {100, 0, 0, 100, 5});
    step(63, kAdbMotion, 0, {16, 1, 1, 0});
    ASSERT_EQ(start({60, 61}, {0, 40}), 1);
    for (int t = 1; t <= 40; ++t) {
        ADBupdate(-1);
        // The ease is slow at both ends: t = 10 gives about 429, t = 20 the midpoint 500 and t =
        // 40 the full 600. The words are integers, hence the tolerance of 1.
        const double want = 400 + 200 * (1 - std::cos(std::numbers::pi * t / 40)) / 2;
        EXPECT_NEAR(word(6), want, 1.0) << t;
        EXPECT_EQ(word(7), 300);
    }
    EXPECT_EQ(word(6), 600);
    // From (200, 0) back to (0, 0) along a half circle about (100, 0).
    ASSERT_EQ(start({62, 63}, {0, 30}), 1);
    double maxOff = 0;
    for (int t = 1; t <= 30; ++t) {
        ADBupdate(-1);
        // The circle's centre lies 100 to the right of the motion's centre at 400, so both are
        // taken off before the distance is compared with the radius of 100.
        const double dx = word(6) - 400 - 100, dy = word(7) - 300;
        maxOff = std::max(maxOff, std::abs(std::hypot(dx, dy) - 100));
        EXPECT_LE(std::abs(std::hypot(dx, dy) - 100), 1.0) << t;
    }
    EXPECT_EQ(word(6), 400);
    EXPECT_EQ(word(7), 300);
}

// A target that cannot be reached is not reported by ADBsetLink or start, which still answer 1.
// The slot just stays active and writes nothing.
TEST_F(Auto, TargetsOutsideTheTablesStallAndNoFocalLengthFinishes) {
    step(70, kAdbTween, 0, {100, 0, 100, 50, 100, 7});
    ASSERT_EQ(ADBsetLink(1, 0, 4990), 1);  // the block would pass variable 4,999
    ASSERT_EQ(start({70}, {5}, 1), 1);
    ASSERT_EQ(start({70}, {5}, 5000), 1);  // no such link
    for (int i = 0; i < 10; ++i) ADBupdate(-1);
    EXPECT_TRUE(active(0) && active(1));
    EXPECT_EQ(gScript.vars[4999], 0);
    // Step numbers past the table run as steps of no kind; f = 0 ends without a write.
    step(71, kAdbTween, 0, {0, 0, 100, 50, 100, 7});
    // Both stalled slots are freed so that the next start lands in slot 0, the one checked below.
    ADBstopSlot(0), ADBstopSlot(1);
    ASSERT_EQ(start({12000, 71}, {0, 5}), 1);
    ADBupdate(-1);
    EXPECT_FALSE(active(0));
    EXPECT_EQ(word(6), 400);
    EXPECT_EQ(word(24), 0);
}

// The word at kOther + 6 holds 11 as a marker: a step that followed the new link would change it,
// while the first block must keep gaining 100 / 20 = 5 a frame.
TEST_F(Auto, ARunningSlotKeepsTheTargetItsLinkNamedWhenItStarted) {
    constexpr int32_t kOther = 300;
    gScript.vars[kOther + 6] = 11, gScript.vars[kOther + 8] = 100;
    step(80, kAdbTween, 0, {100, 0, 100, 0, 100, 5});
    ASSERT_EQ(start({80}, {20}), 1);
    for (int i = 1; i <= 20; ++i) {
        // Relinked in the middle of the tween: the running step goes on with its first block.
        if (i == 8) {
            ASSERT_EQ(ADBsetLink(0, 0, kOther), 1);
        }
        ADBupdate(-1);
        EXPECT_EQ(word(6), 400 + 5 * i) << i;
        EXPECT_EQ(gScript.vars[kOther + 6], 11) << i;
    }
    EXPECT_FALSE(active(0));
}

TEST_F(Auto, TheMainTasksLocalVariablesAreATarget) {
    ASSERT_NE(SCRcharAlloc(kMainTask), nullptr);
    // The locals of all characters lie in one array, kLocalCount words each, so the character
    // number times that count finds the block.
    int32_t* locals = gScript.locals.data() + size_t(kMainTask) * kLocalCount;
    std::fill(locals, locals + kLocalCount, 0);
    locals[6] = 400, locals[7] = 300, locals[8] = 100;
    step(81, kAdbTween, 0, {100, 0, 100, 50, 100, 7});
    ASSERT_EQ(ADBsetLink(1, 17, kMainTask), 1);
    ASSERT_EQ(start({81}, {10}, 1), 1);
    for (int i = 0; i < 10; ++i) ADBupdate(-1);
    EXPECT_FALSE(active(0));
    EXPECT_EQ(locals[6], 500);
    EXPECT_EQ(locals[7], 350);
    // One past the main task is no character.
    ASSERT_EQ(ADBsetLink(1, 17, kMainTask + 1), 1);
    ASSERT_EQ(start({81}, {10}, 1), 1);
    ADBupdate(-1);
    EXPECT_TRUE(active(0));
    SCRcharFree(kMainTask);
    // Auto clears only the script variables itself, so the locals written here are zeroed by hand.
    std::fill(locals, locals + kLocalCount, 0);
}

}  // namespace
