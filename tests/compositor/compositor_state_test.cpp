// The compositor's one reset: whatever a game left in it, the reset leaves the start state.
#include <gtest/gtest.h>

#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "compositor/fx_blur.h"
#include "compositor/surface_record.h"
#include "fx_support.h"

namespace {

TEST(CompositorState, OneResetLeavesTheStartStateOfEveryWord) {
    BLTresetState();
    // A game's traces in each word: surfaces, claimed and changed blocks, the blur's table.
    ASSERT_EQ(fxt::createSurf(3, 4, 4), 1);
    ASSERT_EQ(fxt::createSurf(kBackPageSurf, 8, 8), 1);
    const int32_t a = BLTallocExtPrm(7), b = BLTallocExtPrm(-5);
    BLTopExtPrm(a, 4, 99, 0);
    BLTopExtPrm(b, 0, 3, 0);
    BLTfillBlurRunTable();
    ASSERT_NE(gCompositorState.extPrmFirstFree, 1);

    BLTresetState();
    const CompositorState fresh;
    for (int32_t n = 0; n < kSurfCount; ++n) EXPECT_EQ(DXGLsurf(n), nullptr) << n;
    for (int32_t n = 0; n <= kExtPrmBlocks; ++n) {
        EXPECT_EQ(gCompositorState.extPrmOwned[size_t(n)], false) << n;
        EXPECT_EQ(
            std::memcmp(&gCompositorState.extPrmBlocks[size_t(n)], &fresh.extPrmBlocks[size_t(n)], sizeof(ExtPrmBlock)),
            0)
            << n;
    }
    EXPECT_EQ(gCompositorState.extPrmFirstFree, fresh.extPrmFirstFree);
    EXPECT_EQ(gCompositorState.extPrmBlockOf, fresh.extPrmBlockOf);
    EXPECT_EQ(gCompositorState.blurRunTable, fresh.blurRunTable);
    EXPECT_EQ(gCompositorState.blurRunReady, 0);
    // The first claims after it are those of a fresh start.
    EXPECT_EQ(BLTallocExtPrm(7), 1);
    EXPECT_EQ(BLTopExtPrm(1, 4, 0, 255), 0);
}

}  // namespace
