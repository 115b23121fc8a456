// The extended-draw parameter blocks and the shared operation codes.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <random>

#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "fx_support.h"

namespace {

class ExtPrm : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    // The characters the sweep checks owners against.
    std::array<std::unique_ptr<CharRec>, kExtPrmOwners> chars;
};

TEST_F(ExtPrm, ClaimingAndFreeing) {
    const int32_t a = BLTallocExtPrm(7);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(BLTallocExtPrm(7), a);
    BLTopExtPrm(a, 5, 1234, 0);
    EXPECT_EQ(BLTfreeExtPrm(a), 0);
    // A new owner gets the lowest free block with what the last owner left in it.
    const int32_t b = BLTallocExtPrm(9);
    EXPECT_EQ(b, a);
    EXPECT_EQ(BLTopExtPrm(b, 5, 0, 255), 1234);
    // Character 0 owns its block: another character never receives the same one.
    const int32_t z = BLTallocExtPrm(0);
    EXPECT_NE(z, 0);
    EXPECT_NE(BLTallocExtPrm(3), z);
    EXPECT_EQ(BLTallocExtPrm(0), z);
    EXPECT_EQ(BLTfreeExtPrm(0), 0);
    EXPECT_EQ(BLTopExtPrm(0, 1, 5, 0), 0);
}

TEST_F(ExtPrm, SweepFreesBlocksOfMissingCharacters) {
    chars[4] = std::make_unique<CharRec>();
    const int32_t kept = BLTallocExtPrm(4);
    const int32_t gone = BLTallocExtPrm(5);
    BLTsweepExtPrm(chars);
    EXPECT_TRUE(gCompositorState.extPrmOwned[size_t(kept)]);
    EXPECT_FALSE(gCompositorState.extPrmOwned[size_t(gone)]);
    EXPECT_EQ(gCompositorState.extPrmBlocks[size_t(gone)].owner, 0);
}

// Claims, frees and sweeps in any order hand out what walks of the whole pool would: an
// owner's own block, else the lowest free one, else none.
TEST_F(ExtPrm, ClaimsAgreeWithAWalkOfThePool) {
    std::array<bool, kExtPrmBlocks + 1> owned{};
    std::array<int32_t, kExtPrmBlocks + 1> owner{};
    auto claim = [&](int32_t key) {
        for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
            if (owned[size_t(n)] && owner[size_t(n)] == key) return n;
        for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
            if (!owned[size_t(n)]) return owned[size_t(n)] = true, owner[size_t(n)] = key, n;
        return 0;
    };
    std::mt19937 rng(3);
    for (int step = 0; step < 30000; ++step) {
        const uint32_t op = rng() % 16;
        if (op < 9) {
            // Mostly character numbers, some past the table; enough to fill the pool at times.
            const int32_t key = op == 0 ? int32_t(rng() % 5) - 6 : int32_t(rng() % 1800);
            ASSERT_EQ(BLTallocExtPrm(key), claim(key)) << "step " << step << ", key " << key;
        } else if (op < 15) {
            const int32_t n = int32_t(rng() % (kExtPrmBlocks + 3));
            BLTfreeExtPrm(n);
            if (n >= 1 && n <= kExtPrmBlocks) owned[size_t(n)] = false, owner[size_t(n)] = 0;
        } else {
            for (int32_t c = 0; c < kExtPrmOwners; ++c)
                chars[size_t(c)] = rng() % 2 ? std::make_unique<CharRec>() : nullptr;
            BLTsweepExtPrm(chars);
            for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
                if (owned[size_t(n)] &&
                    !(owner[size_t(n)] >= 0 && owner[size_t(n)] < kExtPrmOwners && chars[size_t(owner[size_t(n)])]))
                    owned[size_t(n)] = false, owner[size_t(n)] = 0;
        }
        if (step % 10000 == 9999) {
            BLTresetState();
            owned.fill(false), owner.fill(0);
        }
    }
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
        ASSERT_EQ(gCompositorState.extPrmOwned[size_t(n)], owned[size_t(n)]) << n;
}

TEST_F(ExtPrm, OperationCodes) {
    struct Case {
        int32_t x, value, op, want;
    } cases[] = {
        {0xFF, 0x0F, 2, 0xF0},
        {-7, 3, 20, -1},
        {-7, 2, 19, -3},
        {-7, 2, 35, -3},
        {5, 9, 0, 9},
        {0x0F, 0xF0, 1, 0xFF},
        {0x3C, 0x0F, 3, 0x0C},
        {0x3C, 0x0F, 4, 0x33},
        {INT_MAX, 1, 16, INT_MIN},
        {INT_MIN, 1, 17, INT_MAX},
        {0x10000, 0x10000, 18, 0},
        {6, 7, 34, 42},
        {5, 0, 19, 0},
        {5, 0, 20, 0},
        {INT_MIN, -1, 19, INT_MIN},
        {42, 9, 255, 42},
        {42, 9, 5, 42},
    };
    const int32_t n = BLTallocExtPrm(1);
    for (const auto& c : cases) {
        BLTopExtPrm(n, 18, c.x, 0);
        EXPECT_EQ(BLTopExtPrm(n, 18, c.value, c.op), c.want) << c.x << " op " << c.op << " " << c.value;
    }
    EXPECT_EQ(BLTopExtPrm(n, 19, 5, 0), 0);  // outside p0-p18: nothing written
    EXPECT_EQ(BLTopExtPrm(n, -1, 5, 0), 0);
}

}  // namespace
