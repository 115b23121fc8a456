// The image cache: the budget rule, eviction by age, and loads served from the cache.
#include <gtest/gtest.h>

#include "graphics/graphics_state.h"
#include "graphics/image_cache.h"
#include "graphics/surface.h"

namespace {

constexpr int32_t MB = 1 << 20;

class Cache : public ::testing::Test {
protected:
    void SetUp() override { DXGLresetState(); }
    void TearDown() override { DXGLresetState(); }
};

TEST_F(Cache, BudgetRule) {
    struct Case {
        uint64_t phys, virt;
        std::array<int32_t, 5> settings;
        int32_t want;
    } cases[] = {
        {100ull * MB, 0, {0, 0, 0, 0, 0}, 0},
        {100ull * MB, 0, {50, 0, 8 * MB, 0, 64 * MB}, 50 * MB},
        {10ull * MB, 0, {50, 0, 8 * MB, 0, 64 * MB}, 8 * MB},
        {300ull * MB, 0, {50, 0, 8 * MB, 0, 64 * MB}, 64 * MB},
        {100ull * MB, 2000ull * MB, {10, 25, 0, 0, 1000 * MB}, 500 * MB},
        // A negative maximum compares as a huge unsigned value; the budget stays 32-bit.
        {64ull << 30, 0, {50, 0, 0, 0, -1}, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(DXGLcacheComputeBudget(c.phys, c.virt, c.settings), c.want);
    EXPECT_EQ(DXGLcacheSetBudget(0, 0, 0, 5, 0), 1);
    EXPECT_EQ(gCacheBudget, 0);
    EXPECT_EQ(gCacheSettings[3], 5);
    uint64_t p = 0, v = 0;
    DXGLmemoryStatus(p, v);
    EXPECT_GT(p, 0u);
}

void makeSlot(int32_t n, int32_t w, const char* name) {
    ASSERT_EQ(DXGLcreateSurf(n, w, 1, 0), 1);
    DXGLsetSurfName(n, name);
}

TEST_F(Cache, StoreFindAgeAndEvict) {
    DXGLcacheSetBudget(0, 0, 1000, 0, 1000);  // room for fewer than four 64-pixel images
    ASSERT_EQ(gCacheBudget, 1000);
    makeSlot(1, 64, "a.png");
    makeSlot(2, 64, "b.png");
    makeSlot(3, 64, "c.png");
    EXPECT_EQ(DXGLcacheStore(1, 5), 0);
    EXPECT_EQ(DXGLcacheStore(2, 2), 1);
    EXPECT_EQ(DXGLcacheStore(3, 2), 2);
    EXPECT_EQ(gCacheBytes, 3 * 256);
    EXPECT_EQ(DXGLcacheFind("B.PNG"), 1);
    EXPECT_EQ(DXGLcacheFind("d.png"), -1);
    // Ages: a was aged by two later stores (+5 each): 10; b once (+2): 2; c: 0.
    EXPECT_EQ(gImageCache[0].age, 10);
    EXPECT_EQ(gImageCache[1].age, 2);
    makeSlot(4, 64, "d.png");
    EXPECT_EQ(DXGLcacheStore(4, 1), 3);  // the oldest (a) made room; the first free entry takes it
    EXPECT_EQ(DXGLcacheFind("a.png"), -1);
    EXPECT_EQ(DXGLcacheFind("d.png"), 3);
    EXPECT_EQ(DXGLcacheStore(4, -1), -1);
    // An image larger than the whole budget empties the cache and is not stored.
    makeSlot(5, 300, "big.png");
    EXPECT_EQ(DXGLcacheStore(5, 0), -1);
    EXPECT_EQ(gCacheBytes, 0);
    for (const auto& e : gImageCache) EXPECT_FALSE(e.image);
}

TEST_F(Cache, EqualAgesEvictTheFirstAndIncrementZeroNeverAges) {
    DXGLcacheSetBudget(0, 0, 1000, 0, 1000);
    makeSlot(1, 64, "a");
    makeSlot(2, 64, "b");
    makeSlot(3, 64, "c");
    DXGLcacheStore(1, 0);  // never ages
    DXGLcacheStore(2, 3);
    DXGLcacheStore(3, 3);
    gImageCache[1].age = 9;
    gImageCache[2].age = 9;
    makeSlot(4, 64, "d");
    EXPECT_EQ(DXGLcacheStore(4, 0), 3);
    EXPECT_EQ(DXGLcacheFind("b"), -1);  // the first of the two oldest went
    EXPECT_EQ(DXGLcacheFind("c"), 2);
    EXPECT_EQ(gImageCache[0].age, 0);
    EXPECT_EQ(DXGLcacheFetch(6, 0, 1), 0);  // no slot 6
    makeSlot(6, 64, "x");
    EXPECT_EQ(DXGLcacheFetch(6, 0, 1), 1);
    EXPECT_STREQ(DXGLsurf(6)->name, "a");
    EXPECT_EQ(gImageCache[0].increment, 1);
}

}  // namespace
