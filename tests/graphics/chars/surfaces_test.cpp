// Display reset, picture pasting, cell tables and the hit test.
#include <chrono>
#include <thread>

#include "chars_fixture.h"
#include "graphics/display_reset.h"
#include "graphics/hit_test.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/paste.h"
#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "testkit/save_tables.h"

namespace {

class Surfaces : public charsfx::Graphics {
protected:
    void TearDown() override {
        save.iSurfSet.fill(0);
        save.iFileKeys.fill(0);
        for (auto& e : save.iFileNames) e.fill(0);
        Graphics::TearDown();
    }
    // A picture made with ImageMagick in the game's Graph folder.
    void magick(const std::string& name, const std::string& args) {
        const auto r = testkit::run("convert " + args + " PNG32:'" + (dir_ / "Graph" / name).string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    testkit::SaveTables save;
};

TEST_F(Surfaces, DisplayResetKeepsEverySurfacesPixels) {
    pattern(5, 30, 20, 0x11);
    pattern(6, 9, 9, 0x22);
    ASSERT_EQ(DXGLcreateSurf(7, 12, 8, kSurfDirect), 1);
    for (int32_t x = 0; x < 12; ++x) setPixel(7, x, 3, 0xFF000000u | uint32_t(x));
    DXGLsurf(7)->colourKey = 0x00FF00;
    DXGLsurf(5)->colourKey = 0x00FF00;
    ASSERT_EQ(DXGLcreateSurf(8, 4, 4, kSurfHeap), 1);
    setPixel(8, 1, 1, 0xDEADBEEF);
    const uint8_t* heapPixels = DXGLsurf(8)->pixels;
    const SurfCell cells[] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(DXGLsetCellTable(5, cells, 1), 1);
    pattern(1001, 800, 600, 0x33);
    const auto before5 = std::vector<uint32_t>{pixel(5, 0, 0), pixel(5, 29, 19), pixel(5, 7, 11)};
    const auto backPage = page();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(DXGLresetDevice(800, 600, 32, 0x300), 1);
        EXPECT_EQ(gGraphics.surfacesSaved, 0);
        EXPECT_EQ((std::vector<uint32_t>{pixel(5, 0, 0), pixel(5, 29, 19), pixel(5, 7, 11)}), before5);
        EXPECT_EQ(pixel(6, 8, 8), 0xFF220808u);
        EXPECT_EQ(pixel(7, 11, 3), 0xFF00000Bu);
        EXPECT_EQ(DXGLsurf(7)->colourKey, 0x00FF00u);  // the display kind gets its key back
        EXPECT_EQ(DXGLsurf(5)->colourKey, 0xFFFFFFu);  // a DIB section does not
        EXPECT_EQ(DXGLsurf(8)->pixels, heapPixels);    // a heap bitmap is left alone
        EXPECT_EQ(pixel(8, 1, 1), 0xDEADBEEFu);
        EXPECT_EQ(page(), backPage);
        ASSERT_NE(DXGLsurf(5)->cells, nullptr);
        EXPECT_EQ(DXGLsurf(5)->cells[1].hotY, 12);
        EXPECT_EQ(DXGLcellCount(5), 2);
        EXPECT_EQ(DXGLisSurfValid(kConvSurf), 1);
    }
    // Without a back-up, the second and third steps do nothing.
    EXPECT_EQ(DXGLreinit(800, 600, 32, 0x300), 0);
    EXPECT_EQ(DXGLrestoreSurfaces(), 0);
    EXPECT_EQ(DXGLsaveSurfaces(), 1);
    EXPECT_EQ(DXGLsaveSurfaces(), 0);
    EXPECT_EQ(DXGLrestoreSurfaces(), 1);
}

// A reset is neither a later load nor a free: a picture queued for a slot that already held
// one arrives after the reset.
TEST_F(Surfaces, DisplayResetKeepsQueuedLoads) {
    magick("blue.png", "-size 6x4 xc:'#0000ff'");
    magick("red.png", "-size 5x3 xc:'#ff0000'");
    ASSERT_EQ(DXGLloadSurf(5, "blue", 0, -1), 1);
    ASSERT_EQ(DXGLloadSurf(5, "red", kSurfAsync, -1), 1);
    DXGLsetLoaderAllowance(1);
    ASSERT_EQ(DXGLresetDevice(800, 600, 32, 0x300), 1);
    DXGLloaderFrame();
    EXPECT_EQ(DXGLisAsyncDone(5), 1);
    EXPECT_EQ(DXGLsurf(5)->width, 5);
    EXPECT_EQ(pixel(5, 1, 1), 0xFFFF0000u);
}

// On the virtual clock a queued load is served only at a frame's collection, and that
// collection waits for it: the frame it appears in is the same every run.
TEST_F(Surfaces, QueuedLoadsOnTheVirtualClockFinishAtTheNextFrame) {
    magick("red.png", "-size 5x3 xc:'#ff0000'");
    magick("blue.png", "-size 6x4 xc:'#0000ff'");
    ASSERT_EQ(DXGLloadSurf(7, "red", kSurfAsync, -1), 1);
    ASSERT_EQ(DXGLloadSurf(3, "blue", kSurfAsync, -1), 1);
    DXGLsetLoaderAllowance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(DXGLisAsyncDone(3), 0);
    EXPECT_EQ(DXGLloaderFrame(), 1);
    EXPECT_EQ(DXGLisAsyncDone(3), 1);  // lowest first; the one grant is used up
    EXPECT_EQ(DXGLisAsyncDone(7), 0);
    EXPECT_EQ(DXGLloaderFrame(), 0);
    DXGLsetLoaderAllowance(5);
    EXPECT_EQ(DXGLloaderFrame(), 1);
    EXPECT_EQ(DXGLisAsyncDone(7), 1);
    EXPECT_EQ(gLoaderPending, 0);
}

TEST_F(Surfaces, OverCompositionOfOnePixel) {
    struct Case {
        uint32_t s, d, want;
    } cases[] = {
        {0xFF102030, 0x80FFFFFF, 0xFF102030},  // opaque covers
        {0x80102030, 0x00AABBCC, 0x80102030},  // onto transparent: the picture's colours
        {0x00102030, 0x00AABBCC, 0x00AABBCC},  // both transparent: the destination stays
        {0x80FF0000, 0x800000FF, 0xC0AA0054},  // Ao 192, wd 84, ws 170
    };
    for (const Case& c : cases) EXPECT_EQ(DXGLoverPixel(c.s, c.d), c.want) << std::hex << c.s << " " << c.d;
}

TEST_F(Surfaces, PasteComposesInsideTheSurfaceOnly) {
    magick("half.png", "-size 20x10 xc:'#FF000080'");
    solid(4, 30, 15, 0x800000FF);
    save.iSurfSet[0] = 4 + 1;
    gGraphics.surfLayerCount[0] = 1;
    save.iFileKeys[0] = 77;
    std::strcpy(save.iFileNames[0].data(), "Graph\\half");
    ASSERT_EQ(DXGLpasteSurf(4, 20, 10, "half.png", 5, 0, 256), 1);
    EXPECT_EQ(pixel(4, 19, 10), 0x800000FFu);
    EXPECT_EQ(pixel(4, 20, 9), 0x800000FFu);
    EXPECT_EQ(pixel(4, 20, 10), 0xC0AA0054u);
    EXPECT_EQ(pixel(4, 29, 14), 0xC0AA0054u);  // past the right and bottom edges: clipped
    EXPECT_EQ(DXGLsurf(4)->name[0], 0);
    EXPECT_EQ(gGraphics.surfLayerCount[0], 2);
    EXPECT_EQ(gGraphics.surfLayerKeys[1], 77);
    EXPECT_EQ(gGraphics.surfRebuildLog[1].xWidth, 20 + 20 * 65536);
    EXPECT_EQ(gGraphics.surfRebuildLog[1].flags, 5);
    // A paste onto an empty slot loads the picture; a missing picture changes nothing.
    ASSERT_EQ(DXGLpasteSurf(9, 3, 3, "half.png", 0, 0, 256), 1);
    EXPECT_EQ(DXGLsurf(9)->width, 20);
    EXPECT_EQ(DXGLpasteSurf(4, 0, 0, "nothere.png", 0, 0, 256), 0);
    EXPECT_EQ(pixel(4, 0, 0), 0x800000FFu);
    // Slots 0, 1000 and 1001 are never borrowed.
    EXPECT_EQ(DXGLsurf(0), nullptr);
    EXPECT_EQ(DXGLsurf(1001)->width, 800);
}

TEST_F(Surfaces, MaskedPasteKeepsTransparencyInTheMaskSurface) {
    magick("body.png", "-size 6x4 xc:'#204060'");
    magick("bodymask.png", "-size 3x4 xc:'#808080'");  // smaller than its picture
    solid(4, 10, 10, 0xFF0000FF);
    solid(5, 10, 10, 0xFF808080);
    ASSERT_EQ(DXGLpasteMasked(4, 5, 2, 2, "body.png", "bodymask.png", 0, 256), 1);
    // As 128 onto Ad 128: Ao 192 in the mask surface; colour weighted 84 : 170.
    EXPECT_EQ(pixel(5, 2, 2) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(pixel(4, 2, 2), 0xFF152A94u);
    EXPECT_EQ(pixel(4, 6, 2), 0xFF0000FFu);  // outside the mask picture: left alone
    EXPECT_EQ(pixel(5, 6, 2), 0xFF808080u);
    EXPECT_EQ(DXGLpasteMasked(4, 6, 2, 2, "body.png", "bodymask.png", 0, 256), 0);  // no mask surface
}

TEST_F(Surfaces, PastedPartsAreTakenFromAndKeptInTheImageCache) {
    DXGLcacheSetBudget(0, 0, 1 << 20, 0, 1 << 20);
    magick("part.png", "-size 5x4 xc:'#102030'");
    magick("body.png", "-size 6x4 xc:'#204060'");
    magick("bodymask.png", "-size 6x4 xc:'#808080'");
    solid(4, 10, 10, 0x00000000);
    solid(5, 10, 10, 0xFF000000);
    ASSERT_EQ(DXGLpasteSurf(4, 0, 0, "part.png", 0, 0, 256), 1);
    EXPECT_EQ(gCacheBytes, 5 * 4 * 4);
    EXPECT_GE(DXGLcacheFind("Graph\\part.png"), 0);
    ASSERT_EQ(DXGLpasteMasked(4, 5, 0, 0, "body.png", "bodymask.png", 0, 256), 1);
    EXPECT_EQ(gCacheBytes, (5 * 4 + 2 * 6 * 4) * 4);
    // A part pasted again comes from the cache, not from its changed file; a negative
    // increment keeps a part out of it.
    magick("part.png", "-size 5x4 xc:'#A0B0C0'");
    solid(6, 10, 10, 0x00000000);
    ASSERT_EQ(DXGLpasteSurf(6, 1, 1, "part.png", 0, 0, 256), 1);
    EXPECT_EQ(pixel(6, 1, 1), 0xFF102030u);
    magick("other.png", "-size 3x3 xc:'#A0B0C0'");
    ASSERT_EQ(DXGLpasteSurf(6, 0, 0, "other.png", 0, 0, -1), 1);
    EXPECT_EQ(gCacheBytes, (5 * 4 + 2 * 6 * 4) * 4);
    EXPECT_EQ(pixel(6, 0, 0), 0xFFA0B0C0u);
    // Slot 0 is never borrowed for a part.
    EXPECT_EQ(DXGLsurf(0), nullptr);
}

TEST_F(Surfaces, CellTablesAndSelection) {
    solid(4, 64, 64, 0xFF000000);
    const SurfCell cells[] = {{0, 0, 8, 8, 1, 1}, {8, 0, 8, 8, 2, 2}, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}};
    ASSERT_EQ(DXGLsetCellTable(4, cells, 1), 1);
    EXPECT_EQ(DXGLcellCount(4), 2);
    const SurfCell none[] = {{0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(DXGLsetCellTable(4, none, 1), 0);
    ASSERT_EQ(DXGLsetCellTable(4, cells, 1), 1);
    CharRec& c = sprite(1, 4, 0, 0, 0, 0);
    c.changed = 0;
    EXPECT_EQ(DXGLselectCell(1, 1, -1), 1);
    EXPECT_EQ((std::array{c.srcX, c.srcY, c.srcW, c.srcH, c.hotX, c.hotY}), (std::array{8, 0, 8, 8, 2, 2}));
    EXPECT_EQ(c.changed, 1);
    c.changed = 0;
    EXPECT_EQ(DXGLselectCell(1, 1, -1), 1);
    EXPECT_EQ(c.changed, 0);                 // already selected
    EXPECT_EQ(DXGLselectCell(1, 2, -1), 0);  // past the table's end
    EXPECT_EQ(DXGLselectCell(1, -1, -1), 0);
    EXPECT_EQ(DXGLselectCell(2, 0, -1), 0);  // no such character
    EXPECT_EQ(DXGLclearCellTable(4), 1);
    EXPECT_EQ(DXGLselectCell(1, 0, -1), 0);
}

TEST_F(Surfaces, HitTestThroughATransparentHole) {
    // 40 x 40 opaque red with a 10 x 10 transparent hole at (15, 15).
    magick("hole.png", "-size 40x40 xc:red \\( -size 10x10 xc:none \\) -geometry +15+15 -compose Copy -composite");
    ASSERT_EQ(DXGLloadSurf(3, "hole.png", 0, 0), 1);
    ASSERT_EQ(pixel(3, 20, 20) >> 24, 0u);
    CharRec& c = sprite(1, 3, 40, 40, 100, 200);
    c.hotX = 10;
    c.drawFlags &= ~0x2u;  // per-pixel alpha
    struct Case {
        float sx, sy;
        int32_t mx, my;
        bool hit;
    } cases[] = {
        {1, 1, 90, 200, true},   {1, 1, 89, 200, false},  {1, 1, 129, 200, true}, {1, 1, 130, 200, false},
        {1, 1, 110, 220, false}, {1, 1, 105, 220, false}, {1, 1, 104, 220, true}, {1, 1, 95, 239, true},
        {1, 1, 95, 240, false},  {2, 2, 80, 200, true},   {2, 2, 159, 200, true}, {2, 2, 160, 200, false},
        {2, 2, 125, 245, false}, {2, 2, 105, 225, true},
    };
    for (const Case& k : cases) {
        c.scaleX = k.sx, c.scaleY = k.sy;
        EXPECT_EQ(CHRhitTestAt(1, k.mx, k.my) != 0, k.hit) << k.sx << " " << k.mx << "," << k.my;
    }
    // Ignoring the alpha byte, the hole's pixels are all zero, so they still miss.
    c.scaleX = c.scaleY = 1;
    c.drawFlags |= 0x2;
    EXPECT_EQ(CHRhitTestAt(1, 110, 220), 0u);
    EXPECT_NE(CHRhitTestAt(1, 90, 200), 0u);
    // A key: the key colour misses, others give pixel minus key.
    c.colourKey = 0xFFFF0000;
    EXPECT_EQ(CHRhitTestAt(1, 90, 200), 0u);
    // Mirrored: the extent the draw covers (x - 41 to x - 2 with the hot spot on the left
    // edge), the source read from its far edge.
    c.colourKey = 0xFFFFFF;
    c.drawFlags &= ~0x2u;
    c.hotX = 0, c.scaleX = -1;
    EXPECT_NE(CHRhitTestAt(1, 59, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(1, 58, 200), 0u);
    EXPECT_NE(CHRhitTestAt(1, 98, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(1, 99, 200), 0u);
    EXPECT_NE(CHRhitTestAt(1, 73, 220), 0u);  // source column 25
    EXPECT_EQ(CHRhitTestAt(1, 74, 220), 0u);  // source column 24: the hole
    EXPECT_EQ(CHRhitTestAt(1, 83, 220), 0u);
    EXPECT_NE(CHRhitTestAt(1, 84, 220), 0u);
    c.scaleX = -2, c.scaleY = 2;  // mirrored and scaled: 80 columns from x - 81
    EXPECT_NE(CHRhitTestAt(1, 19, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(1, 18, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(1, 19 + 2 * 20, 240), 0u);  // source (19, 20): the hole
    c.scaleY = 1;
    EXPECT_EQ(CHRhitTestAt(1, 800, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(2, 95, 200), 0u);
    // A source rectangle beyond its surface misses there.
    c.scaleX = 1, c.srcX = 30;
    EXPECT_NE(CHRhitTestAt(1, 109, 200), 0u);
    EXPECT_EQ(CHRhitTestAt(1, 110, 200), 0u);
}

}  // namespace
