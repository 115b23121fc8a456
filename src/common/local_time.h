#pragma once
// The date-time record of eight 16-bit fields that the calendar computes with and the save
// files store (Windows order), and the machine's local time in it.
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Year, month (1-12), weekday (0 Sunday ... 6 Saturday), day (1-31), hour, minute, second,
// millisecond. Fields are compared as signed 16-bit values against lower bounds and used
// as unsigned values where they count or index.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t weekday = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
};
static_assert(std::is_standard_layout_v<SystemTime> && sizeof(SystemTime) == 16);
static_assert(offsetof(SystemTime, weekday) == 4 && offsetof(SystemTime, day) == 6);
static_assert(offsetof(SystemTime, millisecond) == 14);

namespace gsx {
// The machine's local date and time, weekday set.
SystemTime machineLocalTime();
}  // namespace gsx
