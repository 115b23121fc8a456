// Surface slots: kinds, locking, fill, clipping, names and the rebuild log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/graphics_state.h"
#include "graphics/rebuild_log.h"
#include "testkit/save_tables.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"

namespace {

// Exercises surface slots through the DXGL calls, each test starting from reset graphics state and
// an empty listing table. Tests create a surface in a numbered slot, then look at its record, its
// locked pixels or the rebuild log. The log depends on the save table as well: only a surface
// number entered in iSurfSet has its creations and loads recorded. The last test installs a host
// with a capturing display and follows a fill through to the presented screen.
class Surfaces : public ::testing::Test {
protected:
    void SetUp() override {
        DXGLresetState();
        // Entries hold a surface number plus one, so zero lists nothing and a test's creations
        // stay unlogged until it fills an entry.
        save.iSurfSet.fill(0);
    }
    void TearDown() override {
        save.iSurfSet.fill(0);
        DXGLresetState();
    }
    testkit::SaveTables save;
};

TEST_F(Surfaces, KindsAndLocking) {
    ASSERT_EQ(DXGLcreateSurf(5, 3, 2, 0), 1);
    SurfRec* dib = DXGLsurf(5);
    EXPECT_EQ(dib->flags, kSurfDib);
    EXPECT_EQ(dib->bitsPerPixel, 32);
    // Four bytes a pixel: 3 * 4 = 12 bytes a row, and two rows make 24.
    EXPECT_EQ(dib->pitch, 12);
    EXPECT_EQ(dib->byteSize, 24);
    EXPECT_EQ(dib->colourKey, 0xFFFFFFu);
    EXPECT_EQ(DXGLisSurfValid(5), 1);
    EXPECT_EQ(DXGLlock(5, 1), DXGLlock(5, 0));  // pixels whatever "on" says
    ASSERT_EQ(DXGLcreateSurf(6, 3, 2, kSurfHeap | 0x100), 1);
    EXPECT_EQ(DXGLsurf(6)->flags, kSurfHeap | 0x100);
    ASSERT_EQ(DXGLcreateSurf(7, 3, 2, kSurfDirect), 1);
    SurfRec* dd = DXGLsurf(7);
    EXPECT_EQ(dd->flags, 0u);
    EXPECT_EQ(dd->pixels, nullptr);  // the display kind has pixels only while locked
    uint8_t* p = DXGLlock(7, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DXGLlock(7, 1), p);
    EXPECT_EQ(DXGLlock(7, 0), nullptr);  // one unlock undoes any number of locks
    EXPECT_EQ(dd->pixels, nullptr);
    EXPECT_EQ(DXGLisSurfValid(7), 1);
    // A refused creation leaves the slot empty, which is why the later free of slot 8 returns 0.
    EXPECT_EQ(DXGLcreateSurf(8, 0, 5, 0), 0);
    EXPECT_EQ(DXGLsurf(8), nullptr);
    // 70000 * 70000 * 4 is 19,600,000,000 bytes, which does not fit in 32 bits.
    EXPECT_EQ(DXGLcreateSurf(8, 70000, 70000, 0), 0);  // more bytes than a surface can hold
    EXPECT_EQ(DXGLfreeSurf(8), 0);
    EXPECT_EQ(DXGLfreeSurf(5), 1);
    EXPECT_EQ(DXGLisSurfValid(5), 0);
    EXPECT_EQ(DXGLisSurfValid(5000), 0);
    EXPECT_EQ(DXGLcreateSurf(-1, 1, 1, 0), 0);
}

TEST_F(Surfaces, ASurfaceMadeAgainOverAFilledOneStartsClear) {
    // Small stores and ones far past a page, of every kind, each made over one just filled.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{64, 64}, std::pair{800, 600}})
        for (const int32_t kind : {0, int32_t(kSurfHeap), int32_t(kSurfDib)}) {
            ASSERT_EQ(DXGLcreateSurf(7, w, h, uint32_t(kind)), 1);
            // Every byte becomes nonzero, so any pixel left over from this surface lowers the zero
            // count below byteSize.
            DXGLfillRect(7, nullptr, 0xFFFFFFFF);
            ASSERT_EQ(DXGLcreateSurf(7, w, h, uint32_t(kind)), 1);
            const SurfRec* r = DXGLsurf(7);
            const uint8_t* p = r->memory.get();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::count(p, p + r->byteSize, uint8_t(0)), r->byteSize) << w << "x" << h << " kind " << kind;
        }
}

TEST_F(Surfaces, AFreedStoreIsReusedClearedByTheNextSurfaceOfItsSize) {
    ASSERT_EQ(DXGLcreateSurf(7, 800, 600, kSurfDib), 1);
    DXGLfillRect(7, nullptr, 0xFFFFFFFF);
    const uint8_t* store = DXGLsurf(7)->memory.get();
    ASSERT_EQ(DXGLfreeSurf(7), 1);
    // This probe must not use up the spare store, since the creation that follows expects to get
    // it.
    EXPECT_EQ(DXGLtakeSpareStore(800 * 600 * 4 + 4), nullptr);  // another size does not get it
    // Slot and kind both differ from the freed surface; only the byte size, 1,920,000, has to
    // match.
    ASSERT_EQ(DXGLcreateSurf(9, 800, 600, kSurfHeap), 1);
    const SurfRec* r = DXGLsurf(9);
    EXPECT_EQ(r->memory.get(), store);
    EXPECT_EQ(std::count(r->pixels, r->pixels + r->byteSize, uint8_t(0)), r->byteSize);
    EXPECT_EQ(DXGLtakeSpareStore(size_t(r->byteSize)), nullptr);  // handed out once
}

TEST_F(Surfaces, FillStaysInside) {
    DXGLcreateSurf(3, 4, 3, 0);
    // Right and bottom are exclusive. Clipped to the 4 by 3 surface this becomes columns 0 to 1 of
    // rows 1 to 2, which are indices 4, 5, 8 and 9.
    const RECT r{-5, 1, 2, 99};
    EXPECT_EQ(DXGLfillRect(3, &r, 0x11223344), 1);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(DXGLlock(3, 1));
    const uint32_t want[12] = {0, 0, 0, 0, 0x11223344, 0x11223344, 0, 0, 0x11223344, 0x11223344, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], want[i]) << i;
    EXPECT_EQ(DXGLfillRect(3, nullptr, 7), 1);
    EXPECT_EQ(px[11], 7u);
    EXPECT_EQ(DXGLfillRect(4, nullptr, 7), 0);
}

TEST_F(Surfaces, FillWritesItsWholeBoxAndNothingElseAtEveryWidth) {
    // Widths on both sides of each doubling of the first row, from every column.
    constexpr int32_t kW = 80, kH = 3;
    ASSERT_EQ(DXGLcreateSurf(3, kW, kH, 0), 1);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(DXGLlock(3, 1));
    // The pitch is in bytes, while px steps in 32-bit pixels.
    const int32_t pitch = DXGLsurf(3)->pitch / 4;
    for (int32_t left = 0; left < 5; ++left)
        for (int32_t w = 1; left + w <= kW; ++w) {
            // Without this clear, an earlier box could hide a pixel this fill missed, or look like
            // a write outside the box.
            ASSERT_EQ(DXGLfillRect(3, nullptr, 0), 1);
            // Row 0 stays out of the box to catch writes above it.
            const RECT r{left, 1, left + w, 3};
            ASSERT_EQ(DXGLfillRect(3, &r, 0xFF00FF00u), 1);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    const bool in = x >= left && x < left + w && y >= 1;
                    ASSERT_EQ(px[y * pitch + x], in ? 0xFF00FF00u : 0u) << left << " " << w << " " << x << "," << y;
                }
        }
}

TEST_F(Surfaces, ClipMovesTheAdjustedRectangle) {
    // Both rectangles are 15 wide, so edges move one for one: left goes from -3 to 0 and 100 to
    // 103, right from 12 to 10 and 115 to 113. The top is already inside the bound and stays put.
    RECT rect{-3, 2, 12, 8}, adj{100, 200, 115, 206};
    const RECT bound{0, 0, 10, 10};
    EXPECT_EQ(DXGLclipRect(&adj, &rect, &bound), 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 10);
    EXPECT_EQ(adj.left, 103);
    EXPECT_EQ(adj.right, 113);
    EXPECT_EQ(adj.top, 200);
    // Starts at 20, past the bound's right edge of 10, so nothing is left to draw.
    RECT gone{20, 0, 30, 5}, adj2{};
    EXPECT_EQ(DXGLclipRect(&adj2, &gone, &bound), 0);
}

TEST_F(Surfaces, NamesKeep31Characters) {
    DXGLcreateSurf(9, 1, 1, 0);
    DXGLsetSurfName(9, "0123456789012345678901234567890123456789");
    // Of the 40 characters, indices 0 to 30 survive, so the last one kept is the "0" at index 30.
    EXPECT_STREQ(DXGLsurf(9)->name, "0123456789012345678901234567890");
}

// Surface numbers at the top of the integers find no listing, even one a corrupt save left
// at the bottom of them.
TEST_F(Surfaces, ListingsOfExtremeSurfaceNumbers) {
    // Adding one to INT32_MAX in 32 bits would wrap to exactly this value and give a false match.
    save.iSurfSet[6] = INT32_MIN;
    EXPECT_EQ(DXGLfindListing(INT32_MAX), -1);
    save.iSurfSet[6] = 0;
    // The stored value is 0x8000, one more than a signed 16-bit integer holds, and must still be
    // found.
    save.iSurfSet[2] = 0x7FFF + 1;
    EXPECT_EQ(DXGLfindListing(0x7FFF), 2);
}

TEST_F(Surfaces, RebuildLogLayers) {
    // Listing 4 now names surface 12. A listing has four layers, so its log entries are 16 to 19.
    save.iSurfSet[4] = 12 + 1;
    for (int i = 0; i < 5; ++i) DXGLlogCreated(12, 640 + i, 480, kSurfDib);
    EXPECT_EQ(gGraphics.surfLayerCount[4], 4);  // the fifth is not recorded
    EXPECT_EQ(gGraphics.surfRebuildLog[4 * 4 + 3].xWidth, 643);
    ASSERT_EQ(DXGLcreateSurf(12, 4, 2, 0), 1);  // the slot was empty: a fifth layer, dropped
    EXPECT_EQ(gGraphics.surfLayerCount[4], 4);
    // The logged width keeps the low 16 bits: 0x12345 becomes 0x2345.
    ASSERT_EQ(DXGLcreateSurf(12, 0x12345, 2, 0), 1);  // freeing the old surface restarts the log
    EXPECT_EQ(gGraphics.surfLayerCount[4], 1);
    EXPECT_EQ(gGraphics.surfRebuildLog[16].xWidth, 0x2345);
    // Kind 0 is logged as the kind the surface really got.
    EXPECT_EQ(gGraphics.surfRebuildLog[16].flags, int32_t(kSurfDib));
    EXPECT_EQ(gGraphics.surfRebuildLog[16].param, 0xFFFFFF);
    DXGLfreeSurf(12);
    EXPECT_EQ(gGraphics.surfLayerCount[4], 0);
    EXPECT_EQ(gGraphics.surfRebuildLog[16].xWidth, 0);
    // While this is set, creating a listed surface records nothing.
    gGraphics.displayRebuild = 1;
    DXGLcreateSurf(12, 2, 2, 0);
    EXPECT_EQ(gGraphics.surfLayerCount[4], 0);
    gGraphics.displayRebuild = 0;
    // A load whose name the info-file table knows records its key.
    save.iFileKeys[3] = 77;
    std::strcpy(save.iFileNames[3].data(), "graph\\bg01_night");
    // The match ignores letter case, the .png extension and the _night ending of the stored name.
    DXGLlogLoad(12, "Graph\\BG01.png", 800, 600, kSurfDib);
    EXPECT_EQ(gGraphics.surfLayerCount[4], 1);
    EXPECT_EQ(gGraphics.surfLayerKeys[16], 77);
    // An unknown name still drops the layer and key recorded before it, so no stale key remains.
    DXGLlogLoad(12, "Graph\\other.png", 800, 600, kSurfDib);
    EXPECT_EQ(gGraphics.surfLayerCount[4], 0);
    EXPECT_EQ(gGraphics.surfLayerKeys[16], 0);
    // SetUp and TearDown clear only iSurfSet, so the test empties these entries itself.
    save.iFileKeys[3] = 0;
    save.iFileNames[3].fill(0);
}

TEST_F(Surfaces, DisplayComesUpAndPresentsTheBackPage) {
    auto h = std::make_unique<host::Host>();
    auto display = std::make_unique<host::CaptureDisplay>();
    // Ownership moves to the host below; this borrowed pointer is for reading the display until
    // the host is uninstalled.
    host::CaptureDisplay* cap = display.get();
    h->display = std::move(display);
    // The host has to be in place before DXGLinit, which brings up its display.
    host::install(std::move(h));
    ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
    EXPECT_TRUE(cap->created());
    for (int32_t n : {kPrimarySurf, kBackPageSurf, kOtherPageSurf, kConvSurf}) EXPECT_EQ(DXGLisSurfValid(n), 1) << n;
    EXPECT_EQ(DXGLsurf(kBackPageSurf)->width, 800);
    const RECT r{10, 20, 30, 40};
    DXGLfillRect(1001, &r, 0xFF123456);
    EXPECT_EQ(DXGLpresent(0, nullptr, 0), 1);
    ASSERT_EQ(cap->screen().size(), size_t(800 * 600 * 4));
    uint32_t v;
    // Pixel (15, 25) lies inside the filled box; its byte offset is (25 * 800 + 15) * 4 = 80060.
    std::memcpy(&v, cap->screen().data() + (25 * 800 + 15) * 4, 4);
    // Only the colour is compared; the top byte is masked off.
    EXPECT_EQ(v & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(DXGLrelease(), 1);
    EXPECT_FALSE(cap->created());
    EXPECT_EQ(DXGLsurf(kBackPageSurf), nullptr);
    host::uninstall();
}

}  // namespace
