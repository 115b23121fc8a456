#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "common/zero_array.h"

namespace {

struct Block {
    std::array<uint8_t, 10000> bytes;  // spans pages, and ends inside one
};

bool allZero(const Block& b) {
    for (uint8_t v : b.bytes)
        if (v) return false;
    return true;
}

// Pages that only hold zeros are read, never written: the pages around the written one are
// made read-only, so a write to them would end the test.
TEST(ZeroArray, ClearingWritesOnlyThePagesThatHoldAByte) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    ASSERT_EQ(page, 4096u);
    void* map = mmap(nullptr, 5 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* b = static_cast<uint8_t*>(map);
    // The byte written, from the start of the map: first, inside and last of the middle page.
    for (const size_t at : {2 * page, 2 * page + 17, 3 * page - 1}) {
        b[at] = 0x5A;
        ASSERT_EQ(mprotect(b, 2 * page, PROT_READ), 0);
        ASSERT_EQ(mprotect(b + 3 * page, 2 * page, PROT_READ), 0);
        gsx::zeroWritten(b, 5 * page);
        EXPECT_EQ(b[at], 0) << at;
        ASSERT_EQ(mprotect(b, 5 * page, PROT_READ | PROT_WRITE), 0);
    }
    // A range that ends inside a page is cleared to its end and no further.
    b[3 * page + 10] = 1, b[3 * page + 11] = 2;
    gsx::zeroWritten(b + 3 * page, 11);
    EXPECT_EQ(b[3 * page + 10], 0);
    EXPECT_EQ(b[3 * page + 11], 2);
    munmap(map, 5 * page);
}

TEST(ZeroArray, StartsZeroKeepsItsPlaceAndClearsWhatItIsAsked) {
    gsx::ZeroArray<Block, 4> a;
    for (const Block& b : a) EXPECT_TRUE(allZero(b));
    Block* first = &a[0];
    a[1].bytes[9999] = 7, a[2].bytes[0] = 8, a[3].bytes[4096] = 9;
    EXPECT_EQ(&a[0], first);
    EXPECT_EQ(a.end() - a.begin(), 4);
    a.clear(1);
    EXPECT_TRUE(allZero(a[1]));
    EXPECT_EQ(a[2].bytes[0], 8);
    EXPECT_EQ(a[3].bytes[4096], 9);
    a.clear();
    for (const Block& b : a) EXPECT_TRUE(allZero(b));
    EXPECT_EQ(&a[0], first);
}

}  // namespace
