#pragma once
// Local time as the save files record it (eight u16 fields, Windows order), from one clock
// that tests can pin.
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct SaveTime {
    uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(std::is_standard_layout_v<SaveTime> && sizeof(SaveTime) == 16);
static_assert(offsetof(SaveTime, day) == 6 && offsetof(SaveTime, millisecond) == 14);

using SaveClockSource = SaveTime (*)();
SaveTime SAVlocalTime();
// nullptr puts the machine's clock back.
void SAVsetClockSource(SaveClockSource source);
