// The draw list and the layer passes: what is listed, in which order, what one character's
// kernel call looks like, and that incremental redraws give the page a full redraw gives.
#include <random>

#include "chars_fixture.h"
#include "compositor/ext_prm.h"
#include "graphics/graphics_state.h"
#include "script/script_state.h"

namespace {

// The kernel calls of a pass, caught through a table of recording kernels.
struct Call {
    // The kernel's index in the draw mode table, and the number of the character drawn; n stays -1
    // when the call's character is not in the character table.
    int32_t entry, n;
    RECT dst, clip, src;
    int32_t srcF[4], dstF[4], toneAdd[4];
    int32_t fxSurf;
    // The first of the call's effect parameters, or -1 when the call carries none.
    int32_t p1;
};
// Global because a recorder is a plain function with nowhere else to put its result. It outlives a
// test, so SetUp empties it, and a test that draws several times clears it before each draw.
std::vector<Call> gCalls;

// A kernel is not told which table slot it was called through, so each slot gets its own
// instantiation with the index built in as E. It touches no pixels and returns 1.
template <int E>
int32_t recorder(const BltCall& call) {
    Call c{E,
           -1,
           *call.dstRect,
           *call.dstClip,
           *call.srcRect,
           {},
           {},
           {},
           call.fxSurf,
           call.fxParams ? call.fxParams[0] : -1};
    for (int i = 0; i < 4; ++i)
        c.srcF[i] = call.srcFactors[i], c.dstF[i] = call.dstFactors[i], c.toneAdd[i] = call.toneAdd[i];
    // The call carries only a pointer to the character, so its number is found by comparing that
    // pointer with each table entry.
    for (int32_t k = 0; k < kCharCount; ++k)
        if (gScript.charTable[size_t(k)].get() == call.chr) c.n = k;
    gCalls.push_back(c);
    return 1;
}
// Expands to recorder<0>, recorder<1> and so on up to the last slot, so that the recorder in slot
// E reports E.
template <int... E>
std::array<BltKernel, kDrawModeEntries> makeRecorders(std::integer_sequence<int, E...>) {
    return {&recorder<E>...};
}
const auto gRecorders = makeRecorders(std::make_integer_sequence<int, kDrawModeEntries>{});

class DrawList : public charsfx::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        gCalls.clear();
    }
    // The table pointer is global: left on the recorders, it would make later tests record their
    // draws instead of painting them.
    void TearDown() override {
        gDrawModeTablePtr = gDrawModeTable.data();
        Graphics::TearDown();
    }
    // Call this before drawing in tests that inspect kernel calls. Tests that compare pixels must
    // not call it, since the recorders paint nothing.
    static void record() { gDrawModeTablePtr = gRecorders.data(); }
    // Only the first count entries of the list belong to the current build, so the rest are left
    // out of the copy.
    static std::vector<int32_t> listed() {
        return {gGraphics.draw.list.begin(), gGraphics.draw.list.begin() + gGraphics.draw.count};
    }

    // Four stripes, each its own group with its own background tile and clip, five sprites in
    // each; returns the sprites' numbers.
    static std::vector<int32_t> stripeScene(std::mt19937& rng, int scene) {
        auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        // Draw state and characters are dropped first, so that a scene inherits no list, clip or
        // sprite from the one before it.
        gGraphics.draw = {};
        for (auto& c : gScript.charTable) c.reset();
        pattern(1, 800, 600, uint8_t(scene));
        for (int32_t s = 2; s < 6; ++s) pattern(s, 64, 48, uint8_t(40 * s), uint8_t(pick(0, 1) ? 0xFF : pick(0, 255)));
        for (int32_t y = 0; y < 48; ++y) setPixel(2, 5, y, 0xFF00FF00);  // a keyed column
        std::vector<int32_t> chars;
        int32_t n = 0;
        for (int32_t stripe = 0; stripe < 4; ++stripe) {
            // The stripes use bits 1, 2, 4 and 8. With the same bit in both masks, a change to one
            // sprite also relists the background and the other sprites of its stripe, but nothing
            // in the other stripes.
            const uint32_t bit = 1u << stripe;
            const RECT area{200 * stripe, 0, 200 * stripe + 200, 600};
            CharRec& bg = sprite(n, 1, 200, 600, area.left, 0);
            // Taking the source from area.left makes each background show the part of surface 1
            // that lies at its own page position. Key -100 puts it under the sprites, whose keys
            // run from -5 to 5, so redrawing it wipes their old places.
            bg.srcX = area.left, bg.groupMask1 = bg.groupMask2 = bit, bg.orderKey = -100;
            CHRsetClip(n++, area);
            for (int k = 0; k < 5; ++k) {
                // A sprite may start up to 20 pixels left of or above its stripe, or run over the
                // right or bottom edge. The clip set below keeps it inside, which matters because
                // a neighbouring stripe is not redrawn along with it.
                CharRec& c =
                    sprite(n, pick(2, 5), pick(8, 64), pick(8, 48), pick(area.left - 20, area.right), pick(-20, 600));
                c.groupMask1 = c.groupMask2 = bit;
                // Eleven possible keys for five sprites make ties likely, so the order by number
                // is exercised too.
                c.orderKey = pick(-5, 5);
                CHRsetClip(n, area);
                chars.push_back(n++);
            }
        }
        return chars;
    }

    // One to three random changes to the scene's sprites.
    static void changeSprites(std::mt19937& rng, const std::vector<int32_t>& chars) {
        auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        // A draw of 0 leaves the sprites as they are, so some frames run without a change. The
        // same sprite can also be picked more than once.
        for (int m = pick(0, 3); m > 0; --m) {
            CharRec& c = *gScript.charTable[size_t(chars[size_t(pick(0, int32_t(chars.size()) - 1))])];
            switch (pick(0, 7)) {
                case 0: c.x += pick(-30, 30), c.y += pick(-30, 30); break;
                // The range takes in both ends: 0, where nothing should show, and 256, one above
                // the full value of 255.
                case 1: c.alphaMode = pick(0, 3), c.alpha = pick(0, 256); break;
                case 2: c.tone = pick(0, 255), c.toneColour = uint32_t(pick(0, 0xFFFFFF)); break;
                case 3: c.shown = !c.shown; break;
                // Gives scales from -2.5 to 2.5 in steps of an eighth, so mirrored and zero sizes
                // occur as well.
                case 4: c.scaleX = float(pick(-20, 20)) / 8.0f, c.scaleY = float(pick(-20, 20)) / 8.0f; break;
                // The first key matches the column painted into surface 2; 0xFFFFFF means no
                // colour key.
                case 5: c.colourKey = pick(0, 1) ? 0xFF00FF00 : 0xFFFFFF; break;
                case 6: c.orderKey = pick(-5, 5); break;
                default: c.hotX = pick(0, 20), c.drawFlags ^= 0x2; break;
            }
            // An incremental build finds altered sprites by this mark. Without it the new values
            // would first show in the full redraw, and the comparison would fail.
            c.changed = 1;
        }
    }
};

TEST_F(DrawList, NothingChangedDrawsNothing) {
    solid(1, 10, 10, 0xFF112233);
    sprite(3, 1, 10, 10, 0, 0).changed = 0;
    record();
    DXGLbuildDrawList();
    DXGLsortDrawList();
    EXPECT_EQ(gGraphics.draw.count, 0);
    EXPECT_EQ(DXGLdrawBaseLayers(false), 0);
    EXPECT_EQ(DXGLdrawLayers(0), 0);
    EXPECT_TRUE(gCalls.empty());
}

// The sprites are made in neither key nor number order. Keys -3, 5, 5 and 6 put 7 first, then 2
// before 9 on the tie, then 4.
TEST_F(DrawList, OrderKeyThenNumber) {
    solid(1, 4, 4, 0xFF000000);
    sprite(9, 1, 4, 4, 0, 0).orderKey = 5;
    sprite(2, 1, 4, 4, 0, 0).orderKey = 5;
    sprite(7, 1, 4, 4, 0, 0).orderKey = -3;
    sprite(4, 1, 4, 4, 0, 0).orderKey = 6;
    sprite(1500, 1, 4, 4, 0, 0);  // the main task is never drawn
    DXGLbuildDrawList();
    DXGLsortDrawList();
    EXPECT_EQ(listed(), (std::vector<int32_t>{7, 2, 9, 4}));
}

// A changed layer adds its groupMask1 to dirtyGroups, and an unchanged layer is listed when its
// groupMask2 shares a bit with that. Here 1 sets bit 0x1, which brings in 2 but not 3, whose mask
// is 0x2.
TEST_F(DrawList, GroupPartnersOfAChangedLayerAreRedrawn) {
    solid(1, 4, 4, 0xFF000000);
    CharRec& a = sprite(1, 1, 4, 4, 0, 0);
    a.groupMask1 = 0x1;
    CharRec& b = sprite(2, 1, 4, 4, 0, 0);
    b.groupMask2 = 0x1, b.changed = 0;
    CharRec& c = sprite(3, 1, 4, 4, 0, 0);
    c.groupMask2 = 0x2, c.changed = 0;
    DXGLbuildDrawList();
    EXPECT_EQ(gGraphics.draw.dirtyGroups, 0x1u);
    EXPECT_EQ(listed(), (std::vector<int32_t>{1, 2}));
    gGraphics.draw.redrawAll = 1;
    // With no layer marked as changed, the full list below can only come from redrawAll.
    a.changed = 0;
    DXGLbuildDrawList();
    EXPECT_EQ(listed(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DrawList, OverlaysAreListedApartUnlessMerged) {
    solid(1, 4, 4, 0xFF000000);
    CharRec& plain = sprite(1, 1, 4, 4, 0, 0);
    // With an empty groupMask2 the changed overlay cannot pull this sprite in through a group, so
    // its absence from the list shows that it is simply unchanged.
    plain.changed = 0, plain.groupMask2 = 0;
    sprite(2, 1, 4, 4, 0, 0).layerKind = 2;
    CharRec& f = sprite(3, 1, 4, 4, 0, 0);
    f.layerKind = 3, f.changed = 0;
    sprite(4, 1, 4, 4, 0, 0).layerKind = 5;  // no pass draws other kinds
    DXGLbuildDrawList();
    EXPECT_EQ(listed(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(gGraphics.draw.overlayCount, 2);
    // Both listed entries are overlays, which leaves the base pass nothing to draw.
    EXPECT_EQ(DXGLdrawBaseLayers(false), 0);
    // Merged: the changed overlay is a base layer drawn in its sorted place; followers vanish.
    gGraphics.draw.overlayHidden = 1;
    gScript.charTable[2]->orderKey = -1;
    DXGLbuildDrawList();
    DXGLsortDrawList();
    EXPECT_EQ(listed(), (std::vector<int32_t>{2}));
    record();
    EXPECT_EQ(DXGLdrawBaseLayers(false), 1);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].n, 2);
    // The base pass has already drawn the merged overlay, so the overlay pass must not draw it a
    // second time.
    EXPECT_EQ(DXGLdrawLayers(0), 0);
}

// The hot spot scales with the picture. At scale 2 by 0.5, left is 100 - 5 * 2 = 90 and right is
// 90 + 50 * 2 = 190; top is 200 - 6 * 0.5 = 197 and bottom is 197 + 15 = 212.
TEST_F(DrawList, RectanglesOfPlainScaledAndMirroredDraws) {
    solid(1, 100, 100, 0xFF000000);
    record();
    struct Case {
        float sx, sy;
        int32_t entry;
        // A mirrored axis runs its source backwards, from the last pixel to one before the first:
        // 10 + 50 - 1 = 59 down to 9. The destination stays in ascending order, its far edge at
        // position + scaled hot spot - 1: 100 + 5 - 1 = 104, or 200 + 12 - 1 = 211 for the height
        // at scale -2.
        RECT src, dst;
    } cases[] = {
        // srcX 10, srcY 20, 50 x 30, hot (5, 6), at (100, 200)
        {1.0f, 1.0f, 0, {10, 20, 60, 50}, {95, 194, 145, 224}},
        {2.0f, 0.5f, 8, {10, 20, 60, 50}, {90, 197, 190, 212}},
        {-1.0f, 1.0f, 8, {59, 20, 9, 50}, {54, 194, 104, 224}},
        {1.0f, -2.0f, 8, {10, 49, 60, 19}, {95, 151, 145, 211}},
    };
    for (const Case& k : cases) {
        gCalls.clear();
        CharRec& c = sprite(1, 1, 50, 30, 100, 200);
        c.srcX = 10, c.srcY = 20, c.hotX = 5, c.hotY = 6;
        c.scaleX = k.sx, c.scaleY = k.sy;
        // Calls the layer draw directly, without building a list, so the sprite's changed mark and
        // order play no part.
        DXGLdrawLayer(1001, 1, nullptr);
        ASSERT_EQ(gCalls.size(), 1u);
        const Call& got = gCalls[0];
        EXPECT_EQ(got.entry, k.entry) << k.sx << " " << k.sy;
        EXPECT_EQ((std::array{got.src.left, got.src.top, got.src.right, got.src.bottom}),
                  (std::array{k.src.left, k.src.top, k.src.right, k.src.bottom}))
            << k.sx << " " << k.sy;
        EXPECT_EQ((std::array{got.dst.left, got.dst.top, got.dst.right, got.dst.bottom}),
                  (std::array{k.dst.left, k.dst.top, k.dst.right, k.dst.bottom}))
            << k.sx << " " << k.sy;
        EXPECT_EQ(gGraphics.draw.lastDrawnRect.left, k.dst.left);
    }
}

// Mode 1 blends, with destination factor 255 - alpha; mode 2 adds, keeping the destination at 255;
// mode 3 does the same with a negated source factor. Mode 0 ignores alpha, so -5 still draws
// there, while in mode 2 it draws nothing.
TEST_F(DrawList, FactorsAndEntriesOfTheDrawSettings) {
    solid(1, 8, 8, 0xFF000000);
    record();
    struct Case {
        int32_t mode, alpha, tone;
        uint32_t toneColour, key;
        float scale;
        int32_t entry;  // -1: nothing drawn
        // Factors run blue, green, red, alpha. Tone scales the three colours and the rest comes
        // from toneColour, rounded down: for alpha 100, tone 128 and colour 0x0080FF, the source
        // is 100 * 128 / 255 = 50 with alpha left at 100, and toneAdd is 255 * 127 / 255 = 127,
        // 128 * 127 / 255 = 63 and 0.
        std::array<int32_t, 4> srcF, dstF, toneAdd;
    } cases[] = {
        {1, 255, 255, 0, 0xFFFFFF, 1.0f, 0, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1, 255, 255, 0, 0x123456, 1.0f, 1, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1, 255, 255, 0, 0xFFFFFF, 2.0f, 14, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1, 255, 255, 0, 0x123456, 2.0f, 15, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1, 100, 255, 0, 0xFFFFFF, 1.0f, 6, {100, 100, 100, 100}, {155, 155, 155, 155}, {0, 0, 0, 0}},
        {2, 80, 255, 0, 0xFFFFFF, 1.0f, 6, {80, 80, 80, 80}, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {3, 80, 255, 0, 0xFFFFFF, 1.0f, 6, {-80, -80, -80, -80}, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {2, -5, 255, 0, 0xFFFFFF, 1.0f, -1, {}, {}, {}},
        {0, -5, 255, 0, 0xFFFFFF, 1.0f, 0, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 255, 128, 0xFF0000, 0xFFFFFF, 1.0f, 4, {128, 128, 128, 0}, {0, 0, 0, 0}, {0, 0, 127, 0}},
        {1, 100, 128, 0x0080FF, 0xFFFFFF, 1.0f, 6, {50, 50, 50, 100}, {155, 155, 155, 155}, {127, 63, 0, 0}},
    };
    for (const Case& k : cases) {
        gCalls.clear();
        CharRec& c = sprite(1, 1, 8, 8, 0, 0);
        c.alphaMode = k.mode, c.alpha = k.alpha, c.tone = k.tone, c.toneColour = k.toneColour, c.colourKey = k.key;
        c.scaleX = c.scaleY = k.scale;
        DXGLdrawLayer(1001, 1, nullptr);
        if (k.entry < 0) {
            EXPECT_TRUE(gCalls.empty());
            continue;
        }
        ASSERT_EQ(gCalls.size(), 1u);
        const Call& got = gCalls[0];
        EXPECT_EQ(got.entry, k.entry) << k.mode << " " << k.alpha << " " << k.tone;
        EXPECT_EQ(std::to_array(got.srcF), k.srcF) << k.mode << " " << k.alpha << " " << k.tone;
        EXPECT_EQ(std::to_array(got.dstF), k.dstF) << k.mode << " " << k.alpha;
        EXPECT_EQ(std::to_array(got.toneAdd), k.toneAdd) << k.tone;
    }
}

TEST_F(DrawList, ClipEntryHiddenAndExtendedDraws) {
    solid(1, 8, 8, 0xFF000000);
    record();
    CharRec& c = sprite(1, 1, 8, 8, 0, 0);
    EXPECT_EQ(CHRsetClip(1, RECT{10, 20, 300, 400}), 1);
    EXPECT_EQ(c.clipIndex, 1);
    // The clip passed in is intersected with the character's own: the larger left and top, 10 and
    // 50, and the smaller right and bottom, 200 and 400.
    const RECT given{0, 50, 200, 600};
    DXGLdrawLayer(1001, 1, &given);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ((std::array{gCalls[0].clip.left, gCalls[0].clip.top, gCalls[0].clip.right, gCalls[0].clip.bottom}),
              (std::array{10, 50, 200, 400}));
    c.clipIndex = 99;  // outside the table: the whole screen
    gCalls.clear();
    DXGLdrawLayer(1001, 1, nullptr);
    EXPECT_EQ(gCalls.at(0).clip.right, 800);
    // Extended draw: entry 32 + effect, p0 and p1 of the block.
    c.extBlock = BLTallocExtPrm(1);
    // extMode holds the effect number plus one, so that 0 can mean no effect. Effect 5 therefore
    // lands on entry 32 + 5 = 37.
    c.extMode = 5 + 1;
    BLTopExtPrm(c.extBlock, 0, 77, 0);
    BLTopExtPrm(c.extBlock, 1, 33, 0);
    gCalls.clear();
    DXGLdrawLayer(1001, 1, nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].entry, 37);
    EXPECT_EQ(gCalls[0].fxSurf, 77);
    EXPECT_EQ(gCalls[0].p1, 33);
    c.extMode = 60;  // beyond the table: not drawn
    gCalls.clear();
    DXGLdrawLayer(1001, 1, nullptr);
    EXPECT_TRUE(gCalls.empty());
    // Back to a plain draw; otherwise the effect mode beyond the table would already stop the
    // three draws below, and they would prove nothing.
    c.extMode = 0;
    // Each case has a single reason not to draw: hidden, alpha 0, or a target other than the
    // sprite's own surface.
    for (auto [shown, alpha, target] : {std::tuple{0, 255, 1001}, {1, 0, 1001}, {1, 255, 55}}) {
        c.shown = shown, c.alpha = alpha;
        DXGLdrawLayer(target, 1, nullptr);
    }
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(DrawList, ClipTableHoldsSixteenEntries) {
    solid(1, 8, 8, 0xFF000000);
    CharRec& c = sprite(1, 1, 8, 8, 0, 0);
    // The whole screen is already entry 0, so it is found and takes no new slot.
    EXPECT_EQ(CHRsetClip(1, RECT{0, 0, 800, 600}), 0);
    for (int32_t i = 1; i < 16; ++i) EXPECT_EQ(CHRsetClip(1, RECT{i, 0, 100, 100}), i);
    // A rectangle already in the table is reused even when the table is full. A new one then
    // returns -1 and leaves the character's clip as it was, hence the 3 at the end.
    EXPECT_EQ(CHRsetClip(1, RECT{3, 0, 100, 100}), 3);
    EXPECT_EQ(CHRsetClip(1, RECT{50, 0, 100, 100}), -1);
    EXPECT_EQ(c.clipIndex, 3);
}

// An overlay with a follower holding the page under it: moving the overlay repaints what was
// under it from the follower, without a base pass.
TEST_F(DrawList, FollowerSavesAndRestoresThePageUnderAnOverlay) {
    pattern(1, 800, 600, 0x40);
    sprite(1, 1, 800, 600, 0, 0);
    solid(2, 40, 30, 0xFFFF0000);
    CharRec& ov = sprite(2, 2, 40, 30, 100, 100);
    ov.layerKind = 2, ov.orderKey = 10;
    // The follower's surface has the overlay's size, so its pixel (10, 10) stands for page pixel
    // (110, 110) while the overlay is at (100, 100).
    ASSERT_EQ(DXGLcreateSurf(3, 40, 30, 0), 1);
    CharRec& fo = sprite(3, 3, 40, 30, 0, 0);
    // Only leader ties the follower to overlay 2. It is neither shown nor marked as changed, and
    // still has to do its saving.
    fo.layerKind = 3, fo.leader = 2, fo.orderKey = 5, fo.shown = 0, fo.changed = 0;
    gGraphics.draw.redrawAll = 1;
    frame();
    const auto base = [&] {
        std::vector<uint8_t> p = page();
        return p;
    };
    EXPECT_EQ(pixel(1001, 110, 110), 0xFFFF0000u);
    EXPECT_EQ(pixel(3, 10, 10), pixel(1, 110, 110));  // the follower holds the page under it
    ov.x = 300, ov.changed = 1;
    frame();
    EXPECT_EQ(pixel(1001, 110, 110), pixel(1, 110, 110));
    EXPECT_EQ(pixel(1001, 310, 110), 0xFFFF0000u);
    // Both the place left and the place taken must reach the screen.
    EXPECT_GE(gGraphics.presentRectCount, 2);
    // Hiding the overlay paints back its last place.
    ov.shown = 0, ov.changed = 1;
    frame();
    frame();
    // Overlay and follower are removed before the full redraw, so the reference page holds the
    // background alone and any trace of the overlay shows up as a difference.
    gScript.charTable[2].reset();
    gScript.charTable[3].reset();
    const auto incremental = base();
    gGraphics.draw.redrawAll = 1;
    frame();
    EXPECT_EQ(incremental, page());
}

// Random scenes: after random changes, the page drawn incrementally equals a full redraw of
// the final state.
TEST_F(DrawList, IncrementalRedrawEqualsFullRedraw) {
    // A fixed seed makes a failing scene come back on the next run with the same standard library.
    std::mt19937 rng(20261218);
    for (int scene = 0; scene < 12; ++scene) {
        const std::vector<int32_t> chars = stripeScene(rng, scene);
        gGraphics.draw.redrawAll = 1;
        frame();
        // Nothing is compared between the steps; an error in one frame stays on the page until
        // something paints over it, and the check at the end catches what remains.
        for (int step = 0; step < 25; ++step) {
            changeSprites(rng, chars);
            frame();
        }
        const auto incremental = page();
        gGraphics.draw.redrawAll = 1;
        frame();
        ASSERT_EQ(incremental, page()) << "scene " << scene;
    }
}

// The same scenes under two overlays that move, hide and show, each with a follower keeping
// the page under it, while the sprites below change or stand still: no overlay leaves a trail,
// whether a frame redraws base layers or only the overlays.
TEST_F(DrawList, OverlaysLeaveNoTrailOverChangingBaseLayers) {
    std::mt19937 rng(20261219);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int scene = 0; scene < 12; ++scene) {
        const std::vector<int32_t> chars = stripeScene(rng, scene);
        std::vector<CharRec*> overlays;
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t w = pick(20, 120), h = pick(20, 90);
            pattern(6 + k, w, h, uint8_t(0x90 + k));
            ASSERT_EQ(DXGLcreateSurf(8 + k, w, h, 0), 1);
            // Numbers 100 and up stay clear of the scene's 24 characters. The position may hang
            // over any page edge, so saving and restoring must also cope with a partly visible
            // overlay.
            CharRec& ov = sprite(100 + k, 6 + k, w, h, pick(-20, 780), pick(-20, 580));
            ov.layerKind = 2, ov.orderKey = 20 + k;
            CharRec& fo = sprite(110 + k, 8 + k, w, h, 0, 0);
            fo.layerKind = 3, fo.leader = 100 + k, fo.shown = 0, fo.changed = 0;
            // These pointers stay good for this scene only: the next stripeScene resets the
            // character table, and the vector is built anew.
            overlays.push_back(&ov);
        }
        gGraphics.draw.redrawAll = 1;
        frame();
        for (int step = 0; step < 40; ++step) {
            // Base changes in half the frames, so some frames redraw only the overlays.
            if (pick(0, 1)) changeSprites(rng, chars);
            for (CharRec* ov : overlays) {
                switch (pick(0, 5)) {
                    case 0:
                    case 1: ov->x += pick(-40, 40), ov->y += pick(-40, 40), ov->changed = 1; break;
                    // A shift of at most one pixel makes the old and new places overlap almost
                    // wholly. A shift of 0 marks the overlay as changed although it stays put.
                    case 2: ov->x += pick(-1, 1), ov->changed = 1; break;
                    case 3:
                        // Toggles in about one step in 24, so an overlay usually stays hidden or
                        // shown over many frames of change beneath it.
                        if (pick(0, 3) == 0) ov->shown = !ov->shown, ov->changed = 1;
                        break;
                    default: break;
                }
            }
            frame();
        }
        const auto incremental = page();
        // The overlays stay in the scene here, so the full redraw has to match them at their
        // present places as well as the page around them.
        gGraphics.draw.redrawAll = 1;
        frame();
        ASSERT_EQ(incremental, page()) << "scene " << scene;
    }
}

}  // namespace
