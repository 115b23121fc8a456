#pragma once
// The scheduler's records that the page snapshot keeps: the five queues of scheduled events
// and the entries of the map screen. One writer and one reader of their stored block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

inline constexpr int32_t kEvtQueueCount = 5;
inline constexpr int32_t kEvtQueueSlots = 16;
inline constexpr int32_t kEvtQueueLimit = 15;  // the commands keep the last slot empty
inline constexpr int32_t kEvtCategoryCount = 64;
inline constexpr int32_t kEvtMapEntryMax = 64;

// Map entry kinds (compared on bits 8-15).
enum : int32_t {
    kMapBackground = 0x1100,
    kMapHitMap = 0x1200,
    kMapPortraitA = 0x1300,
    kMapPortraitB = 0x1400,
    kMapMarker = 0x2100,
};
inline int32_t SLGmapKindClass(int32_t kind) { return (kind >> 8) & 0xFF; }

struct EvtMapEntry {
    int32_t kind;
    int32_t event;  // event index
    int32_t place;  // index into gSim.evtPlaces
    int32_t actor;  // index into gSim.evtActors; -1 none
    int32_t character;
    int32_t subState;  // portraits: 0 closed, 0x100 opening, 0x200 open, 0x300 closing
    int32_t counter;
    int32_t row;  // markers: 1 while pointed at
    int32_t prevRow;
    int32_t step;  // 0-15
    int32_t stepFrames;
};
static_assert(sizeof(EvtMapEntry) == 44 && std::is_standard_layout_v<EvtMapEntry>);
static_assert(offsetof(EvtMapEntry, character) == 16 && offsetof(EvtMapEntry, row) == 28);
static_assert(offsetof(EvtMapEntry, stepFrames) == 40);

using EvtQueueSlots = std::array<std::array<int32_t, kEvtQueueSlots>, kEvtQueueCount>;

// The stored block, in the snapshot's order: queue events, counts, category counts, days
// left, map entries, map entry count; little-endian.
inline constexpr size_t kEvtBlockQueueEvent = 0;
inline constexpr size_t kEvtBlockQueueCount = kEvtBlockQueueEvent + 5 * 16 * 4;
inline constexpr size_t kEvtBlockQueueCat = kEvtBlockQueueCount + 5 * 4;
inline constexpr size_t kEvtBlockQueueDays = kEvtBlockQueueCat + 5 * 64 * 4;
inline constexpr size_t kEvtBlockMapEntries = kEvtBlockQueueDays + 5 * 16 * 4;
inline constexpr size_t kEvtBlockMapCount = kEvtBlockMapEntries + 64 * sizeof(EvtMapEntry);
inline constexpr size_t kEvtBlockSize = kEvtBlockMapCount + 4;
static_assert(kEvtBlockSize == 4760);

void SLGwriteEvtBlock(std::span<uint8_t, kEvtBlockSize> out);
// Restores the tables from a stored block; false, with nothing changed, when the block is
// not one the system writes (wrong size, a count or index outside its table).
bool SLGreadEvtBlock(std::span<const uint8_t> in);
// The same test, nothing changed either way.
bool SLGcheckEvtBlock(std::span<const uint8_t> in);
