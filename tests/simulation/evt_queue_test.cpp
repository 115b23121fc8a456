// The stored block of the queues and map entries: its byte layout, and a reader that takes
// back what the writer wrote and refuses anything else whole.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "common/le.h"
#include "simulation/evt_queue.h"
#include "simulation/sim_state.h"

namespace {

using Block = std::array<uint8_t, kEvtBlockSize>;

// A small state that reaches the edges of the layout: the first and last queue, the first and last
// category row, negative values, and the highest event, place, actor and step the reader accepts
// (1023, 15, 127, 15). The reset comes first, so every value not set here is 0.
void handSet() {
    SLGresetState();
    gSim.evtQueueEvent[0][0] = 3, gSim.evtQueueDays[0][0] = 2;
    gSim.evtQueueEvent[0][1] = 7, gSim.evtQueueDays[0][1] = -1;
    gSim.evtQueueCount[0] = 2;
    gSim.evtQueueEvent[4][0] = 1023, gSim.evtQueueDays[4][0] = 5;
    gSim.evtQueueCount[4] = 1;
    gSim.evtQueueCat[0][5] = 2, gSim.evtQueueCat[4][63] = 1;
    gSim.evtMapEntries[0] = {kMapBackground, 0, 0, 0, 502, 0, 0, 0, 0, 0, 0};
    gSim.evtMapEntries[1] = {kMapPortraitA, 3, 0, -1, 515, 0x100, 4, 0, 0, 0, 0};
    gSim.evtMapEntries[2] = {kMapMarker + 1, 7, 15, 127, 521, 0, 0, 1, 1, 15, 9};
    gSim.evtMapCount = 3;
}

// Reads the word as signed, so a stored -1 compares as -1.
int32_t at(const Block& b, size_t offset) { return gsx::readLE32s(b.data() + offset); }

Block written() {
    Block b{};
    SLGwriteEvtBlock(b);
    return b;
}

TEST(EvtBlock, GoldenLayout) {
    handSet();
    // The sections follow one another: 5 queues of 16 events take 320 bytes, 5 counts end at 340,
    // 5 * 64 category counts at 1620, the days at 1940, and 64 map entries of 44 bytes at 4756,
    // where the map count stands.
    const Block b = written();
    // Every word the hand-set values put somewhere, at its offset; every other word is 0.
    const std::vector<std::pair<size_t, int32_t>> golden = {
        {0, 3},
        {4, 7},
        {4 * 64, 1023},
        {320, 2},
        {320 + 16, 1},
        {340 + 5 * 4, 2},
        {340 + (4 * 64 + 63) * 4, 1},
        {1620, 2},
        {1624, -1},
        {1620 + 4 * 64, 5},
        {1940, 0x1100},
        {1940 + 16, 502},
        {1984, 0x1300},
        {1988, 3},
        {1996, -1},
        {2000, 515},
        {2004, 0x100},
        {2008, 4},
        {2028, 0x2101},
        {2032, 7},
        {2036, 15},
        {2040, 127},
        {2044, 521},
        {2056, 1},
        {2060, 1},
        {2064, 15},
        {2068, 9},
        {4756, 3},
    };
    Block expected{};
    for (const auto& [off, v] : golden) gsx::writeLE32(expected.data() + off, uint32_t(v));
    // Compares the whole block and not just the listed words, so a value written to a wrong place
    // shows up as well.
    for (size_t off = 0; off < kEvtBlockSize; off += 4) EXPECT_EQ(at(b, off), at(expected, off)) << "offset " << off;
    // Looks at the raw byte, because at() and writeLE32 would hide a byte order they both got
    // wrong.
    EXPECT_EQ(b[4756], 3);  // little-endian
    EXPECT_EQ(kEvtBlockQueueCount, 320u);
    EXPECT_EQ(kEvtBlockQueueDays, 1620u);
    EXPECT_EQ(kEvtBlockMapEntries, 1940u);
    EXPECT_EQ(kEvtBlockMapCount, 4756u);
}

TEST(EvtBlock, RoundTrips) {
    handSet();
    const Block b = written();
    // Without this reset the old values would still be there, and a reader that did nothing would
    // pass.
    SLGresetState();
    ASSERT_TRUE(SLGreadEvtBlock(b));
    EXPECT_EQ(written(), b);
    EXPECT_EQ(gSim.evtMapEntries[1].actor, -1);
    EXPECT_EQ(gSim.evtQueueDays[0][1], -1);
}

TEST(EvtBlock, RefusesCorruptionWhole) {
    handSet();
    const Block good = written();
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // Each case spoils one word of a good block. Queue 0 holds two events, so + 8 is its first
    // empty slot; 44 * 2 is the marker, the last entry in use, and 44 * 3 the first one behind the
    // count.
    const Case cases[] = {
        {"queue count above 15", kEvtBlockQueueCount, 16},
        {"negative queue count", kEvtBlockQueueCount + 4, -1},
        {"event index past the definitions", kEvtBlockQueueEvent + 4, 1024},
        {"negative event index", kEvtBlockQueueEvent, -1},
        {"a filled slot behind the count", kEvtBlockQueueEvent + 8, 1},
        {"days in an empty slot", kEvtBlockQueueDays + 8, 4},
        {"map count above 64", kEvtBlockMapCount, 65},
        {"negative map count", kEvtBlockMapCount, -1},
        {"entry event past the definitions", kEvtBlockMapEntries + 44 * 2 + 4, 1024},
        {"entry place past the places", kEvtBlockMapEntries + 44 * 2 + 8, 16},
        {"entry actor past the actors", kEvtBlockMapEntries + 44 * 2 + 12, 128},
        {"entry actor below -1", kEvtBlockMapEntries + 44 * 2 + 12, -2},
        {"character past the table", kEvtBlockMapEntries + 44 * 2 + 16, 1501},
        {"negative character", kEvtBlockMapEntries + 44 * 2 + 16, -5},
        {"row above 1", kEvtBlockMapEntries + 44 * 2 + 28, 2},
        {"step past the row", kEvtBlockMapEntries + 44 * 2 + 36, 16},
        {"an entry behind the count", kEvtBlockMapEntries + 44 * 3, 0x2102},
    };
    for (const Case& k : cases) {
        Block bad = good;
        gsx::writeLE32(bad.data() + k.offset, uint32_t(k.value));
        // A state to leave as it is.
        SLGresetState();
        // These values differ from the block's own, which has two events in queue 0 and three map
        // entries, so even a partly applied read is noticed.
        gSim.evtQueueCount[2] = 1, gSim.evtQueueEvent[2][0] = 9, gSim.evtMapCount = 1;
        EXPECT_FALSE(SLGreadEvtBlock(bad)) << k.what;
        EXPECT_EQ(gSim.evtQueueCount[2], 1) << k.what;
        EXPECT_EQ(gSim.evtQueueEvent[2][0], 9) << k.what;
        EXPECT_EQ(gSim.evtMapCount, 1) << k.what;
        // The good part of the block would have set this to 2.
        EXPECT_EQ(gSim.evtQueueCount[0], 0) << k.what;
    }
    // One byte short is refused too, before any content could be wrong.
    EXPECT_FALSE(SLGreadEvtBlock(std::span<const uint8_t>(good.data(), good.size() - 1)));
    // Category counts are counts, not indexes: the head removal leaves them, so any is kept.
    Block cat = good;
    // 40 is more than a queue can hold, and the reader still takes it.
    gsx::writeLE32(cat.data() + kEvtBlockQueueCat + 4, 40);
    EXPECT_TRUE(SLGreadEvtBlock(cat));
    EXPECT_EQ(gSim.evtQueueCat[0][1], 40);
}

}  // namespace
