// What the graphics room reads of the rooms above it, through the hooks the engine fills: the
// save room's listed surfaces and info files, its page snapshot's thumbnail, and the text
// windows' wait mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphics_hooks.h"
#include "graphics/rebuild_log.h"
#include "graphics/thumbnail.h"
#include "save/save_state.h"
#include "save/snapshot.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace {

TEST(EngineHooks, GraphicsReadsTheSaveRoomsTablesAndTheTextWindowsMark) {
    const GraphicsHooks& g = gGraphicsHooks;
    gSave.iSurfSet[7] = 12 + 1;
    gSave.iFileKeys[3] = 77;
    std::strcpy(gSave.iFileNames[3].data(), "graph\\bg01_night");
    gSave.iFileValues[3] = {5, 0, 1200, 0, 0, 0, 40, 50};
    EXPECT_EQ(DXGLfindListing(12), 7);
    EXPECT_EQ(DXGLinfoFileKey("Graph\\BG01.png"), 77);
    const int32_t want[8] = {5, 0, 1200, 0, 0, 0, 0, 0};
    ASSERT_EQ(g.findInfoFile(5, want, 0), 3);
    EXPECT_EQ(g.findInfoFile(5, want, 1), -1);
    EXPECT_EQ(g.infoFileValue(3, 6), 40);
    EXPECT_EQ(g.infoFileValue(3, 7), 50);
    // Outside the tables nothing is listed, keyed or named.
    for (const int32_t i : {-1, int32_t(kSurfListings)}) EXPECT_EQ(g.surfListing(i), 0) << i;
    for (const int32_t k : {-1, int32_t(kInfoFiles)}) {
        EXPECT_EQ(g.infoFileKey(k), 0) << k;
        EXPECT_EQ(g.infoFileName(k)[0], 0) << k;
        EXPECT_EQ(g.infoFileValue(k, 6), 0) << k;
    }
    EXPECT_EQ(g.infoFileValue(3, 8), 0);
    EXPECT_EQ(g.infoFileValue(3, -1), 0);

    const std::vector<uint8_t> before(&gSave.snapshot.bytes[snap::kThumb],
                                      &gSave.snapshot.bytes[snap::kThumb] + kThumbBytes);
    const std::vector<uint8_t> thumb(kThumbBytes, 0x5A);
    g.storeSnapshotThumb(thumb.data());
    EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), &gSave.snapshot.bytes[snap::kThumb]));

    // The lowest-numbered window showing its mark gives it.
    const auto windows = gText.windows;
    for (TextWindow& w : gText.windows) w.markShown = 0;
    int32_t x = 0, y = 0, kind = 0;
    EXPECT_EQ(g.waitMark(&x, &y, &kind), 0);
    for (const int w : {5, 2}) {
        gText.windows[size_t(w)].markShown = 1;
        gText.windows[size_t(w)].markX = 100 + w;
        gText.windows[size_t(w)].markY = 400 + w;
        gText.windows[size_t(w)].markKind = w;
    }
    ASSERT_EQ(g.waitMark(&x, &y, &kind), 1);
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 402);
    EXPECT_EQ(kind, 2);

    gText.windows = windows;
    std::copy(before.begin(), before.end(), &gSave.snapshot.bytes[snap::kThumb]);
    gSave.iSurfSet[7] = 0;
    gSave.iFileKeys[3] = 0;
    gSave.iFileNames[3].fill(0);
    gSave.iFileValues[3].fill(0);
}

}  // namespace
