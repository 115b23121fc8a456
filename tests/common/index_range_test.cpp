#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "common/index_range.h"

namespace {

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min(), kI32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min(), kI64Max = std::numeric_limits<int64_t>::max();

// Every index the plain loop would visit, counted the slow way over a small window.
gsx::IndexRange bruteIndices(int64_t first, int64_t count, int64_t size) {
    int64_t lo = 0, hi = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = first + i;
        if (at < 0 || at >= size) continue;
        if (hi == lo) lo = at;
        hi = at + 1;
    }
    return hi > lo ? gsx::IndexRange{lo, hi} : gsx::IndexRange{};
}

gsx::IndexRange bruteSteps(int64_t count, int64_t dst, int64_t dstSize, int64_t src, int64_t srcSize) {
    int64_t lo = 0, hi = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (dst + i < 0 || dst + i >= dstSize || src + i < 0 || src + i >= srcSize) continue;
        if (hi == lo) lo = i;
        hi = i + 1;
    }
    return hi > lo ? gsx::IndexRange{lo, hi} : gsx::IndexRange{};
}

TEST(IndexRange, IndicesInsideOneTable) {
    struct Case {
        int64_t first, count, size, begin, end;
    } cases[] = {
        {0, 10, 10, 0, 10},    // the whole table
        {2, 3, 10, 2, 5},      // inside
        {-3, 5, 10, 0, 2},     // starts before the table
        {8, 5, 10, 8, 10},     // runs past the end
        {-3, 100, 10, 0, 10},  // covers it on both sides
        {-5, 5, 10, 0, 0},     // ends just before index 0
        {10, 5, 10, 0, 0},     // starts at the end
        {3, 0, 10, 0, 0},      // no count
        {3, -1, 10, 0, 0},     // negative count walks nothing
        {3, kI32Min, 10, 0, 0},
        {3, 5, 0, 0, 0},  // no table
        {3, 5, -4, 0, 0},
        {kI32Max, kI32Max, 5000, 0, 0},  // first + count past 32 bits
        {kI32Min, kI32Max, 5000, 0, 0},  // ends at -1
        {kI32Min, kI64Max, 5000, 0, 5000},
        {4990, kI32Max, 5000, 4990, 5000},  // huge count, a few land
        {-1, kI32Max, 5000, 0, 5000},
        {kI32Max - 1, 2, kI64Max, kI32Max - 1, kI32Max + 1},  // past 32 bits, still inside
        {kI64Max, kI64Max, kI64Max, 0, 0},                    // the 64-bit sum saturates
        {kI64Min, kI64Max, kI64Max, 0, 0},                    // ends at -1
        {kI64Min, kI64Min, 10, 0, 0},
        {kI64Max - 2, kI64Max, kI64Max, kI64Max - 2, kI64Max},
    };
    for (const auto& c : cases) {
        const gsx::IndexRange r = gsx::indicesInside(c.first, c.count, c.size);
        EXPECT_EQ(r, (gsx::IndexRange{c.begin, c.end})) << c.first << " +" << c.count << " in " << c.size;
        EXPECT_EQ(r.size(), c.end - c.begin);
    }
}

TEST(IndexRange, StepsOfACopyBetweenTwoTables) {
    struct Case {
        int64_t count, dst, dstSize, src, srcSize, begin, end;
    } cases[] = {
        {5, 0, 10, 0, 10, 0, 5},      // same offsets
        {5, 2, 10, 6, 10, 0, 4},      // the source runs out first
        {5, 6, 10, 2, 10, 0, 4},      // the destination runs out first
        {5, -2, 10, 1, 10, 2, 5},     // destination starts before its table
        {5, 1, 10, -3, 10, 3, 5},     // source starts before its table
        {10, -2, 10, -4, 10, 4, 10},  // both before: the later one decides
        {10, 3, 8, 0, 4, 0, 4},       // tables of different sizes
        {10, 0, 4, 3, 8, 0, 4},
        {10, 0, 100, 2, 4, 0, 2},
        {3, -3, 10, 0, 10, 0, 0},  // the destination is never reached
        {3, 0, 10, 10, 10, 0, 0},  // the source lies past its table
        {0, 0, 10, 0, 10, 0, 0},   // no count
        {-5, 0, 10, 0, 10, 0, 0},  // negative count
        {kI32Min, 0, 10, 0, 10, 0, 0},
        {5, 0, 0, 0, 10, 0, 0},  // an empty table on either side
        {5, 0, 10, 0, -1, 0, 0},
        {kI32Max, 4990, 5000, 0, 256, 0, 10},     // huge count
        {kI32Max, kI32Min, 5000, 0, 5000, 0, 0},  // 2^31 steps to reach index 0: past the count
        {kI32Max, -10, 5000, kI32Max, 5000, 0, 0},
        {kI32Max, kI32Max, 5000, kI32Max, 5000, 0, 0},
        {kI32Max, kI32Min + 1, 5000, 0, kI64Max, kI32Max, kI32Max},  // reaches 0 on the last step: empty
        {kI64Max, kI32Min, 5000, 0, kI64Max, kI32Max + 1, kI32Max + 5001},
        {kI64Max, kI64Min, kI64Max, 0, kI64Max, 0, 0},  // -first saturates
        {kI64Max, kI64Max, 10, kI64Min, 10, 0, 0},
        {kI64Max, 0, kI64Max, kI64Min + 1, kI64Max, kI64Max, kI64Max},  // begin at the count: empty
    };
    for (const auto& c : cases) {
        const gsx::IndexRange r = gsx::copyStepsInside(c.count, c.dst, c.dstSize, c.src, c.srcSize);
        const gsx::IndexRange want = c.begin < c.end ? gsx::IndexRange{c.begin, c.end} : gsx::IndexRange{};
        EXPECT_EQ(r, want) << c.count << " steps, " << c.dst << "/" << c.dstSize << " <- " << c.src << "/" << c.srcSize;
    }
}

TEST(IndexRange, AgreesWithThePlainLoopOnSmallValues) {
    for (int64_t first = -12; first <= 12; ++first)
        for (int64_t count = -3; count <= 14; ++count)
            for (int64_t size = -1; size <= 9; ++size)
                ASSERT_EQ(gsx::indicesInside(first, count, size), bruteIndices(first, count, size))
                    << first << " +" << count << " in " << size;
    for (int64_t count = -1; count <= 9; ++count)
        for (int64_t dst = -8; dst <= 8; ++dst)
            for (int64_t src = -8; src <= 8; ++src)
                for (int64_t dstSize : {0, 3, 6})
                    for (int64_t srcSize : {0, 2, 7})
                        ASSERT_EQ(gsx::copyStepsInside(count, dst, dstSize, src, srcSize),
                                  bruteSteps(count, dst, dstSize, src, srcSize))
                            << count << " steps, " << dst << "/" << dstSize << " <- " << src << "/" << srcSize;
}

}  // namespace
