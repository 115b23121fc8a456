#pragma once
// Calendar dates: a date-time record of eight 16-bit fields and the calendar's own
// proleptic Gregorian arithmetic on it. Nothing here reads the system clock.
#include <array>
#include <cstddef>
#include <cstdint>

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
static_assert(sizeof(SystemTime) == 16);
static_assert(offsetof(SystemTime, weekday) == 4 && offsetof(SystemTime, day) == 6);
static_assert(offsetof(SystemTime, millisecond) == 14);

// Days of each month in a common year; entry 0 is 0.
extern const std::array<int32_t, 13> gMonthLengths;

bool CALisLeapYear(uint32_t year);
// Days of the date's month in the date's year; 0 for a month outside 1-12.
int32_t CALdaysInMonth(const SystemTime& date);
// Days since 1 January of year 1 (day 1); the weekday is this modulo 7 (0 Sunday).
int32_t CALdayNumber(const SystemTime& date);
// Brings every field into range and sets the weekday; years are clamped to 1-9999.
// 0 when no record is given.
int32_t CALnormalize(SystemTime* date);
// Moves the date by n days; the weekday moves by n as well, whatever it was.
int32_t CALaddDays(SystemTime* date, int32_t n);
