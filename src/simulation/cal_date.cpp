/*
 * Does date arithmetic on the date-time record, with month lengths and the leap-year rule as its
 * base. CALnormalize repairs a record whose fields have run out of range and derives the weekday
 * from CALdayNumber, while CALaddDays only shifts the date and the weekday it finds. A caller that
 * needs a true weekday therefore has to normalize once before stepping by days.
 */
#include "simulation/cal_date.h"

#include <cstdlib>

const std::array<int32_t, 13> gMonthLengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr int32_t kDaysPer400Years = 146097;

int32_t monthLength(int32_t year, int32_t month) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && CALisLeapYear(uint16_t(year))) return 29;
    return gMonthLengths[size_t(month)];
}

// Floor division for the time carries: the field keeps the remainder in 0..unit-1.
void carry(int32_t& small, int32_t& large, int32_t unit) {
    // C++ division rounds toward zero, so a negative remainder borrows one more unit: -1 second
    // becomes 59 and takes 1 from the minutes.
    int32_t q = small / unit;
    int32_t r = small % unit;
    if (r < 0) {
        r += unit;
        --q;
    }
    small = r;
    large += q;
}

}  // namespace

bool CALisLeapYear(uint32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int32_t CALdaysInMonth(const SystemTime& date) { return monthLength(date.year, date.month); }

int32_t CALdayNumber(const SystemTime& date) {
    const int32_t c = int32_t(date.year) - 1;  // year 0 gives -1: the day before year 1
    // Rounds down for negative values too, so that year 0 counts as a leap year of 366 days.
    auto fdiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    int32_t n = 365 * c + fdiv(c, 4) - fdiv(c, 100) + fdiv(c, 400);
    // Months past 12 have length 0, so capping the loop at 13 changes no result.
    const int32_t lastMonth = date.month > 13 ? 13 : int32_t(date.month);
    for (int32_t m = 1; m < lastMonth; ++m) n += monthLength(date.year, m);
    return n + date.day;
}

int32_t CALnormalize(SystemTime* date) {
    if (!date) return 0;
    // Signed working copy, wide enough that carries out of any 16-bit field stay exact.
    int32_t year = int16_t(date->year), month = int16_t(date->month), day = int16_t(date->day);
    // A field lowered below zero in the unsigned record, such as 65535, is read here as -1 and
    // borrows from the next larger unit.
    int32_t hour = int16_t(date->hour), minute = int16_t(date->minute);
    int32_t second = int16_t(date->second), ms = int16_t(date->millisecond);

    auto fixMonth = [&] {
        int32_t m0 = month - 1;
        carry(m0, year, 12);
        month = m0 + 1;
    };
    fixMonth();
    // Smallest unit first, since each carry feeds the next. The month is already in range by now,
    // as the day loops below need real month lengths.
    carry(ms, second, 1000);
    carry(second, minute, 60);
    carry(minute, hour, 60);
    carry(hour, day, 24);

    while (day < 1) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        day += monthLength(year, month);
    }
    while (day > monthLength(year, month)) {
        day -= monthLength(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }

    if (year < 1) {
        year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
    } else if (year > 9999) {
        year = 9999, month = 12, day = 31, hour = 23, minute = 59, second = 59, ms = 999;
    }
    if (day > monthLength(year, month)) day = monthLength(year, month);

    SystemTime out;
    out.year = uint16_t(year);
    out.month = uint16_t(month);
    out.day = uint16_t(day);
    out.hour = uint16_t(hour);
    out.minute = uint16_t(minute);
    out.second = uint16_t(second);
    out.millisecond = uint16_t(ms);
    // Taken from the finished record, after clamping, so the weekday belongs to the date that is
    // returned.
    out.weekday = uint16_t(CALdayNumber(out) % 7);
    *date = out;
    return 1;
}

int32_t CALaddDays(SystemTime* date, int32_t n) {
    if (!date) return 0;
    // Keeps the weekday step non-negative: -1 becomes 6. Widening before the negation avoids
    // overflow for the smallest int32_t.
    const int64_t step = n >= 0 ? n % 7 : 7 - (-int64_t(n)) % 7;
    date->weekday = uint16_t((date->weekday + step) % 7);

    int64_t d = int64_t(date->day) + n;
    int32_t year = date->year, month = date->month;
    // The Gregorian calendar repeats every 400 years; take whole cycles at once.
    if (d < -kDaysPer400Years || d > kDaysPer400Years) {
        // For d = 300000 this takes 2 cycles, adds 800 years and leaves 7806 days for the month
        // loops, which bounds their length.
        int64_t cycles = d / kDaysPer400Years;
        d -= cycles * kDaysPer400Years;
        year = int32_t(uint16_t(year + int32_t(cycles * 400)));
    }
    while (d < 1) {
        if (--month < 1 || month > 12) {
            month = 12;
            year = uint16_t(year - 1);
        }
        d += monthLength(year, month);
    }
    while (d > monthLength(year, month)) {
        // A month outside 1-12 has length 0; stepping on brings it back into the table.
        d -= monthLength(year, month);
        if (++month > 12) {
            month = 1;
            year = uint16_t(year + 1);
        }
    }
    date->year = uint16_t(year);
    date->month = uint16_t(month);
    date->day = uint16_t(d);
    return 1;
}
