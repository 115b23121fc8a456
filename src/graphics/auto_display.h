#pragma once
// The automatic character display's records that other rooms store and read: 20 slots and
// the step records (records 0-19 are the value stores of the stand escapes).
#include <array>
#include <cstdint>

struct AutoDBSlot {
    int32_t actorKey;
    int32_t steps[8];  // -1 ends the list
    int32_t position;  // in the step list
    uint32_t state;    // bit 31 active
};

struct AutoDBStep {
    int32_t kind;
    uint32_t flags;  // bit 0: the step does not end by itself
    int32_t values[16];
};

inline constexpr int32_t kAutoDBSlots = 20;
inline constexpr int32_t kAutoDBSteps = 10000;
extern std::array<AutoDBSlot, kAutoDBSlots> gAutoDBSlots;
extern std::array<AutoDBStep, kAutoDBSteps> gAutoDBSteps;
