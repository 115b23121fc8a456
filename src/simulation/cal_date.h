#pragma once
// The calendar's own proleptic Gregorian arithmetic on the date-time record. Nothing here
// reads the system clock.
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/local_time.h"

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
