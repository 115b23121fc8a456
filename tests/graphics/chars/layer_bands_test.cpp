// Large redraws are composed band by band on worker threads: the page and the screen must be
// the same bits as drawing each layer whole, one after another, for any mix of layers.
#include <sched.h>

#include <random>

#include "chars_fixture.h"
#include "common/band_pool.h"
#include "graphics/graphics_state.h"
#include "script/script_state.h"

namespace {

class LayerBands : public charsfx::Graphics {
protected:
    void TearDown() override {
        gsx::setBandThreads(0);
        Graphics::TearDown();
    }

    // A full-screen background, five full-screen panels and twenty random layers:
    // scaled and mirrored, keyed, toned, every alpha mode, clipped, one drawn from the page
    // itself, one with an effect, one drawn into a surface that a later layer shows.
    static void scene(uint32_t seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        gGraphics.draw = {};
        for (auto& c : gScript.charTable) c.reset();
        pattern(1, 800, 600, uint8_t(seed));
        pattern(2, 800, 600, uint8_t(seed * 7), 0x80);
        for (int32_t s = 3; s < 9; ++s)
            pattern(s, pick(16, 300), pick(16, 300), uint8_t(30 * s), uint8_t(pick(0, 3) ? pick(0, 255) : 0xFF));
        ASSERT_EQ(DXGLcreateSurf(20, 200, 150, 0), 1);
        DXGLfillRect(20, nullptr, 0x80402010u);
        CHRsetClip(-1, RECT{0, 0, 800, 600});
        CHRsetClip(-1, RECT{pick(0, 300), pick(0, 200), pick(400, 800), pick(300, 600)});
        CHRsetClip(-1, RECT{0, 101, 800, 333});
        sprite(0, 1, 800, 600, 0, 0).orderKey = -100;
        // Four faint full-screen panels, so that the redraw is heavy enough for bands and
        // what lies under them still shows through.
        pattern(9, 800, 600, uint8_t(seed * 3), 0x30);
        for (int32_t k = 0; k < 4; ++k) {
            CharRec& p = sprite(22 + k, 9, 800, 600, 0, 0);
            p.orderKey = 100 + k;
            p.drawFlags = 0x10001;
        }
        CharRec& panel = sprite(1, 2, 800, 600, 0, 0);
        panel.orderKey = 99;
        panel.drawFlags = 0x10001;
        for (int32_t n = 2; n < 22; ++n) {
            const int32_t s = pick(3, 8);
            const SurfRec* r = DXGLsurf(s);
            CharRec& c = sprite(n, s, r->width, r->height, pick(-150, 850), pick(-150, 650));
            c.orderKey = pick(-50, 150);
            c.drawFlags = pick(0, 3) ? 0x10001 : 0x10003;
            c.alphaMode = pick(0, 3);
            c.alpha = pick(0, 2) ? pick(1, 255) : 255;
            if (pick(0, 3) == 0) c.tone = pick(0, 254), c.toneColour = uint32_t(pick(0, 0xFFFFFF));
            if (pick(0, 4) == 0) c.colourKey = uint32_t(pick(0, 1) ? 0x1E0000 : 0xFF00FF);
            if (pick(0, 2) == 0) {
                c.scaleX = float(pick(-30, 30)) / 10.0f;
                c.scaleY = float(pick(3, 25)) / 10.0f;
                if (c.scaleX == 0.0f) c.scaleX = 1.5f;
            }
            c.clipIndex = pick(0, 2);
        }
        gScript.charTable[5]->sourceSurface = kBackPageSurf;  // the page shown on itself
        gScript.charTable[5]->srcX = 40, gScript.charTable[5]->srcW = 300, gScript.charTable[5]->srcH = 200;
        gScript.charTable[6]->extMode = 2;      // the sine wave
        CharRec& into = *gScript.charTable[7];  // drawn into surface 20, which 8 shows
        into.targetSurface = 20;
        into.orderKey = -60;
        CharRec& shows = *gScript.charTable[8];
        shows.sourceSurface = 20, shows.srcW = 200, shows.srcH = 150, shows.orderKey = -55;
        shows.scaleX = shows.scaleY = 1.0f;
    }

    std::vector<uint8_t> drawn(uint32_t seed, int32_t threads) {
        gsx::setBandThreads(threads);
        scene(seed);
        gGraphics.draw.redrawAll = 1;
        frame();
        std::vector<uint8_t> out = page();
        const auto& s = screen();
        out.insert(out.end(), s.begin(), s.end());
        SurfRec* r = DXGLsurf(20);
        const uint8_t* p = DXGLlockRec(r, 1);
        out.insert(out.end(), p, p + r->byteSize);
        return out;
    }

    // The page and surface 20 with every layer drawn whole, one after another in list order.
    std::vector<uint8_t> layerByLayer(uint32_t seed) {
        scene(seed);
        DXGLbuildDrawList();
        DXGLsortDrawList();
        for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
            const int32_t n = gGraphics.draw.list[size_t(i)];
            DXGLdrawLayer(gScript.charTable[size_t(n)]->targetSurface, n, nullptr);
        }
        return pageAndSurface20();
    }
    std::vector<uint8_t> pageAndSurface20() const {
        std::vector<uint8_t> out = page();
        SurfRec* r = DXGLsurf(20);
        const uint8_t* p = DXGLlockRec(r, 1);
        out.insert(out.end(), p, p + r->byteSize);
        return out;
    }
};

TEST_F(LayerBands, OnTheCallerAloneTheBandsAreTheSameBitsAsLayerByLayer) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<uint8_t> whole = layerByLayer(seed);
        gsx::setBandThreads(1);
        scene(seed);
        gGraphics.draw.redrawAll = 1;
        frame();
        const std::vector<uint8_t> banded = pageAndSurface20();
        ASSERT_EQ(whole.size(), banded.size());
        size_t first = 0;
        while (first < whole.size() && whole[first] == banded[first]) ++first;
        EXPECT_EQ(first, whole.size()) << "seed " << seed << ": first difference at byte " << first;
    }
}

TEST_F(LayerBands, ARedrawInBandsIsTheSameBitsAsLayerByLayer) {
    // The background and the five full-screen panels alone are work enough for bands.
    ASSERT_GT(6 * 800 * 600, gsx::kBandMinPixels);
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const std::vector<uint8_t> one = drawn(seed, 1);
        for (int32_t threads : {2, 4}) {
            const std::vector<uint8_t> banded = drawn(seed, threads);
            ASSERT_EQ(one.size(), banded.size());
            size_t first = 0;
            while (first < one.size() && one[first] == banded[first]) ++first;
            EXPECT_EQ(first, one.size()) << "seed " << seed << ", " << threads << " threads: first difference at byte "
                                         << first;
        }
    }
}

TEST_F(LayerBands, BandsHandedToTheScreenAsComposedShowWhatThePresentAfterThemShows) {
    // An overlay drawn after the bands went (its rows again), a held shake (nothing goes
    // ahead), and a base pass no present follows (the screen keeps the frame before).
    struct Case {
        int32_t threads, shakeX, shakeY;
    };
    for (uint32_t seed = 1; seed <= 6; ++seed)
        for (const Case c : {Case{1, 0, 0}, Case{4, 0, 0}, Case{1, 3, -2}, Case{4, -5, 0}}) {
            auto draw = [&](bool ahead) {
                gsx::setBandThreads(c.threads);
                scene(seed);
                CharRec& over = sprite(30, 4, DXGLsurf(4)->width, DXGLsurf(4)->height, 100 + int32_t(seed) * 37, 260);
                over.layerKind = 2;
                DXGLsetScreenShake(c.shakeX, c.shakeY);
                // A screen unlike the frame, so that a row not shown again would tell.
                std::vector<uint8_t> blank(size_t(800) * 600 * 4, uint8_t(seed * 11));
                host::display().present({blank.data(), 800, 600, 800 * 4}, {}, 0, 0);
                gGraphics.draw.redrawAll = 1;
                frame(ahead);
                return screen();
            };
            const std::vector<uint8_t> after = draw(false), ahead = draw(true);
            size_t first = 0;
            while (first < after.size() && after[first] == ahead[first]) ++first;
            EXPECT_EQ(first, after.size()) << "seed " << seed << ", " << c.threads << " threads, shake " << c.shakeX
                                           << ": first difference at byte " << first;
            if (c.shakeX == 0 && c.shakeY == 0) {
                EXPECT_TRUE(ahead == page()) << "seed " << seed;
            }
            DXGLsetScreenShake(0, 0);
        }
    // The base pass of a saved page's picture is presented by no one: the screen stays. Armed
    // as the frame's driver arms it, the same pass puts every row of the page on the screen.
    for (const bool armed : {false, true}) {
        const std::vector<uint8_t> shown = screen();
        gGraphics.draw = {};
        for (auto& ch : gScript.charTable) ch.reset();
        pattern(1, 800, 600, uint8_t(armed ? 5 : 6));
        pattern(2, 800, 600, 9, 0x80);
        sprite(0, 1, 800, 600, 0, 0).orderKey = -1;
        sprite(1, 2, 800, 600, 0, 0).drawFlags = 0x10001;
        gGraphics.draw.redrawAll = 1;
        DXGLbuildDrawList();
        DXGLsortDrawList();
        ASSERT_EQ(DXGLdrawBaseLayers(armed), 1);
        EXPECT_FALSE(page() == shown);
        EXPECT_EQ(screen() == shown, !armed);
        EXPECT_EQ(screen() == page(), armed);
        gGraphics.draw.redrawAll = 0;
    }
}

}  // namespace

TEST_F(LayerBands, UnderOneCpuAHeavyRedrawRunsItsBandsOnTheCaller) {
    const std::vector<uint8_t> one = drawn(3, 1);
    cpu_set_t saved, first;
    CPU_ZERO(&saved);
    CPU_ZERO(&first);
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    for (int32_t c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) {
            CPU_SET(c, &first);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    const int64_t before = gsx::bandsDrawnByWorkers();
    const std::vector<uint8_t> followed = drawn(3, 0);  // the default: follow the CPU set
    const int64_t byWorkers = gsx::bandsDrawnByWorkers() - before;
    sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(byWorkers, 0);
    EXPECT_TRUE(one == followed);
}
