/*
 * Moves the event queues and map entries in gSim to and from one fixed block of little-endian
 * 32-bit words. Reading has two stages: the block is decoded and range-checked into a temporary
 * EvtTables, and gSim is assigned only once the whole block has passed. The check-only call runs
 * the same decoder and drops the result, so both calls accept exactly the same blocks. Writing
 * makes no checks and stores gSim as it stands.
 */
#include "simulation/evt_queue.h"

#include <memory>

#include "common/le.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "simulation/sim_state.h"


namespace {

// The tables the stored indexes name.
constexpr int32_t kDefinitionMax = 1024;
constexpr int32_t kPlaceMax = 16;
constexpr int32_t kActorMax = 128;

constexpr int32_t kEntryWords = int32_t(sizeof(EvtMapEntry) / 4);

// Treats the entry as a flat run of words starting at kind. This relies on EvtMapEntry holding
// nothing but int32_t fields without padding.
int32_t* words(EvtMapEntry& e) { return &e.kind; }

bool inside(int32_t v, int32_t lo, int32_t hiExclusive) { return v >= lo && v < hiExclusive; }

bool entryIsZero(const EvtMapEntry& e) {
    const int32_t* w = &e.kind;
    for (int32_t i = 0; i < kEntryWords; ++i)
        if (w[i] != 0) return false;
    return true;
}

// Tests the indexes and the row and step numbers; kind, subState, counter and stepFrames pass with
// any value.
bool entryValid(const EvtMapEntry& e) {
    // -1 stays where it means none.
    return inside(e.event, -1, kDefinitionMax) && inside(e.place, -1, kPlaceMax) && inside(e.actor, -1, kActorMax) &&
           inside(e.character, -1, kCharCount) && inside(e.row, 0, 2) && inside(e.prevRow, 0, 2) &&
           inside(e.step, 0, 16);
}

}  // namespace

void SLGwriteEvtBlock(std::span<uint8_t, kEvtBlockSize> out) {
    uint8_t* p = out.data();
    auto put = [&](size_t at, int32_t v) { gsx::writeLE32(p + at, uint32_t(v)); };
    for (int32_t q = 0; q < kEvtQueueCount; ++q) {
        for (int32_t s = 0; s < kEvtQueueSlots; ++s) {
            // Byte offset of a slot within its table: queue 2, slot 3 gives (2 * 16 + 3) * 4 =
            // 140.
            const size_t i = size_t(q * kEvtQueueSlots + s) * 4;
            put(kEvtBlockQueueEvent + i, gSim.evtQueueEvent[size_t(q)][size_t(s)]);
            put(kEvtBlockQueueDays + i, gSim.evtQueueDays[size_t(q)][size_t(s)]);
        }
        put(kEvtBlockQueueCount + size_t(q) * 4, gSim.evtQueueCount[size_t(q)]);
        for (int32_t k = 0; k < kEvtCategoryCount; ++k)
            put(kEvtBlockQueueCat + size_t(q * kEvtCategoryCount + k) * 4, gSim.evtQueueCat[size_t(q)][size_t(k)]);
    }
    for (int32_t n = 0; n < kEvtMapEntryMax; ++n) {
        EvtMapEntry& e = gSim.evtMapEntries[size_t(n)];
        for (int32_t w = 0; w < kEntryWords; ++w)
            put(kEvtBlockMapEntries + size_t(n) * sizeof(EvtMapEntry) + size_t(w) * 4, words(e)[w]);
    }
    put(kEvtBlockMapCount, gSim.evtMapCount);
}

namespace {

struct EvtTables {
    EvtQueueSlots events{}, days{};
    std::array<int32_t, kEvtQueueCount> counts{};
    std::array<std::array<int32_t, kEvtCategoryCount>, kEvtQueueCount> cats{};
    std::array<EvtMapEntry, kEvtMapEntryMax> entries{};
    int32_t mapCount = 0;
};

bool decodeEvtBlock(std::span<const uint8_t> in, EvtTables& t) {
    // The exact size keeps every fixed offset read below inside the buffer.
    if (in.size() != kEvtBlockSize) return false;
    const uint8_t* p = in.data();
    auto get = [&](size_t at) { return gsx::readLE32s(p + at); };

    // The names bind by position, so they must follow the member order of EvtTables. events and
    // days share a type, so swapping them would still compile.
    auto& [events, days, counts, cats, entries, mapCountOut] = t;
    for (int32_t q = 0; q < kEvtQueueCount; ++q) {
        const int32_t count = get(kEvtBlockQueueCount + size_t(q) * 4);
        if (!inside(count, 0, kEvtQueueLimit + 1)) return false;
        counts[size_t(q)] = count;
        for (int32_t s = 0; s < kEvtQueueSlots; ++s) {
            const size_t i = size_t(q * kEvtQueueSlots + s) * 4;
            const int32_t ev = get(kEvtBlockQueueEvent + i), d = get(kEvtBlockQueueDays + i);
            // A used slot needs a definition index of 0-1023 and may hold any day count; a slot
            // from count on must be zero in both tables. With a count of 2, slots 2-15 must be
            // empty.
            if (s < count ? !inside(ev, 0, kDefinitionMax) : (ev != 0 || d != 0)) return false;
            events[size_t(q)][size_t(s)] = ev;
            days[size_t(q)][size_t(s)] = d;
        }
        for (int32_t k = 0; k < kEvtCategoryCount; ++k) {
            // Counts, not indexes: sub 51 leaves them as they were, so any value may be saved.
            cats[size_t(q)][size_t(k)] = get(kEvtBlockQueueCat + size_t(q * kEvtCategoryCount + k) * 4);
        }
    }
    const int32_t mapCount = get(kEvtBlockMapCount);
    if (!inside(mapCount, 0, kEvtMapEntryMax + 1)) return false;
    for (int32_t n = 0; n < kEvtMapEntryMax; ++n) {
        EvtMapEntry& e = entries[size_t(n)];
        for (int32_t w = 0; w < kEntryWords; ++w)
            words(e)[w] = get(kEvtBlockMapEntries + size_t(n) * sizeof(EvtMapEntry) + size_t(w) * 4);
        // Entries follow the same rule as the slots: valid below the count, all zero from it on.
        if (n < mapCount ? !entryValid(e) : !entryIsZero(e)) return false;
    }
    mapCountOut = mapCount;
    return true;
}

}  // namespace

bool SLGcheckEvtBlock(std::span<const uint8_t> in) {
    auto t = std::make_unique<EvtTables>();
    return decodeEvtBlock(in, *t);
}

bool SLGreadEvtBlock(std::span<const uint8_t> in) {
    auto t = std::make_unique<EvtTables>();
    if (!decodeEvtBlock(in, *t)) return false;
    gSim.evtQueueEvent = t->events;
    gSim.evtQueueDays = t->days;
    gSim.evtQueueCount = t->counts;
    gSim.evtQueueCat = t->cats;
    gSim.evtMapEntries = t->entries;
    gSim.evtMapCount = t->mapCount;
    return true;
}
