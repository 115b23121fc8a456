#pragma once
// The part of a script's [first, first + count) that lands inside a table. Scripts pass any
// first and count (negative, huge, with a sum past 32 bits); walking only this range keeps a
// huge count from costing billions of empty steps. Only the arithmetic: callers keep their
// own direction and their own rules for count <= 0.
#include <cstdint>
#include <limits>

namespace gsx {

// A half-open range; an empty one is always {0, 0}.
struct IndexRange {
    int64_t begin = 0;
    int64_t end = 0;

    constexpr bool empty() const { return begin >= end; }
    constexpr int64_t size() const { return empty() ? 0 : end - begin; }
    friend constexpr bool operator==(const IndexRange&, const IndexRange&) = default;
};

namespace index_range_detail {

constexpr int64_t satAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

constexpr int64_t satSub(int64_t a, int64_t b) {
    if (b < 0 && a > std::numeric_limits<int64_t>::max() + b) return std::numeric_limits<int64_t>::max();
    if (b > 0 && a < std::numeric_limits<int64_t>::min() + b) return std::numeric_limits<int64_t>::min();
    return a - b;
}

constexpr IndexRange make(int64_t begin, int64_t end) { return begin < end ? IndexRange{begin, end} : IndexRange{}; }

constexpr int64_t max(int64_t a, int64_t b) { return a < b ? b : a; }
constexpr int64_t min(int64_t a, int64_t b) { return a < b ? a : b; }

}  // namespace index_range_detail

// Indices of [first, first + count) inside a table of `size` entries: 0 <= begin < end <= size,
// or empty.
constexpr IndexRange indicesInside(int64_t first, int64_t count, int64_t size) {
    using namespace index_range_detail;
    if (count <= 0 || size <= 0) return {};
    return make(max(first, 0), min(satAdd(first, count), size));
}

// Steps i of [0, count) of a copy for which dstFirst + i lands in the destination table
// (dstSize entries) and srcFirst + i in the source table (srcSize entries): 0 <= begin < end <=
// count, or empty. Steps before begin are the ones with a negative index on either side.
constexpr IndexRange copyStepsInside(int64_t count, int64_t dstFirst, int64_t dstSize, int64_t srcFirst,
                                     int64_t srcSize) {
    using namespace index_range_detail;
    if (count <= 0 || dstSize <= 0 || srcSize <= 0) return {};
    const int64_t begin = max(max(satSub(0, dstFirst), satSub(0, srcFirst)), 0);
    const int64_t end = min(min(satSub(dstSize, dstFirst), satSub(srcSize, srcFirst)), count);
    return make(begin, end);
}

}  // namespace gsx
