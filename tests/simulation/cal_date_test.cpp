/*
 * Checks the calendar's date arithmetic: month lengths, day numbers, normalizing and adding days.
 * The day number is tested first against std::chrono and then serves as the measure for stepping
 * by days. Normalizing works out the weekday afresh and clamps the year, while adding days shifts
 * the stored weekday and leaves the year free, so a date needs a correct weekday before days are
 * added.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "simulation/cal_date.h"

namespace {

// The casts to uint16_t let a case pass a negative field: -3 is stored as 65533. The weekday comes
// last and defaults to 0, Sunday.
SystemTime date(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int wd = 0) {
    SystemTime t;
    t.year = uint16_t(y), t.month = uint16_t(m), t.day = uint16_t(d), t.weekday = uint16_t(wd);
    t.hour = uint16_t(h), t.minute = uint16_t(mi), t.second = uint16_t(s), t.millisecond = uint16_t(ms);
    return t;
}

// Comparing this text checks all eight fields at once and makes a failure readable. Even with five
// digits in each field it is 48 characters, so the buffer holds it.
std::string show(const SystemTime& t) {
    char b[64];
    snprintf(b, sizeof b, "%d-%02d-%02d %02d:%02d:%02d.%03d w%d", t.year, t.month, t.day, t.hour, t.minute, t.second,
             t.millisecond, t.weekday);
    return b;
}

// Day number and weekday for every date of years 1-9999 against std::chrono's proleptic
// Gregorian calendar (1 January of year 1 is day 1, a Monday).
TEST(CalDate, DayNumberAndWeekdayMatchChronoForEveryDate) {
    using namespace std::chrono;
    const sys_days epoch = sys_days(year(1) / January / 1);
    int failures = 0;
    // The failure limit is tested once a year, so the year that reaches it is still finished.
    for (int y = 1; y <= 9999 && failures < 5; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const year_month_day last = year(y) / month(unsigned(m)) / std::chrono::last;
            SystemTime probe = date(y, m, 1);
            ASSERT_EQ(CALdaysInMonth(probe), int(unsigned(last.day()))) << y << "-" << m;
            for (unsigned d = 1; d <= unsigned(last.day()); ++d) {
                const sys_days sd = sys_days(year(y) / month(unsigned(m)) / day(d));
                // The epoch itself is day 1, hence the added one.
                const int expected = int((sd - epoch).count()) + 1;
                const int got = CALdayNumber(date(y, m, int(d)));
                const int wd = int(weekday(sd).c_encoding());
                // Day 1 is a Monday, so the remainder by 7 is the weekday with Sunday as 0, the
                // same numbering as c_encoding.
                if (got != expected || got % 7 != wd) {
                    ADD_FAILURE() << y << "-" << m << "-" << d << ": " << got << " want " << expected;
                    ++failures;
                }
            }
        }
    }
}

TEST(CalDate, DaysInMonth) {
    const struct {
        // 2000 is a leap year and 1900 is not, by the century rule. A month outside 1 to 12 has 0
        // days.
        int y, m, want;
    } cases[] = {{2000, 2, 29},  {2004, 2, 29}, {1900, 2, 28}, {2005, 2, 28},   {2005, 4, 30},
                 {2005, 12, 31}, {2005, 0, 0},  {2005, 13, 0}, {2005, 65535, 0}};
    for (auto c : cases) EXPECT_EQ(CALdaysInMonth(date(c.y, c.m, 1)), c.want) << c.y << "-" << c.m;
}

TEST(CalDate, DayNumberExamples) {
    EXPECT_EQ(CALdayNumber(date(1, 1, 1)), 1);
    const int a = CALdayNumber(date(2005, 3, 15)), b = CALdayNumber(date(2005, 3, 31));
    EXPECT_EQ(a % 7, 2);
    EXPECT_EQ(b % 7, 4);
    EXPECT_EQ(b - a, 16);
    // Months past the table count no further days.
    EXPECT_EQ(CALdayNumber(date(2005, 40, 1)), CALdayNumber(date(2005, 13, 1)));
}

TEST(CalDate, Normalize) {
    // Fields carry upward: 48 hours and 120 minutes on 1 January give 02:00 on the 3rd. Day 0 is
    // the last day of the month before, so day -3 of March 2005 is 25 February. A year outside 1
    // to 9999 becomes the first or last moment of that range. The last row is already a valid
    // date, and only its wrong weekday changes.
    const struct {
        SystemTime in, want;
    } cases[] = {
        {date(2005, 2, 29), date(2005, 3, 1, 0, 0, 0, 0, 2)},
        {date(2005, 13, 1), date(2006, 1, 1, 0, 0, 0, 0, 0)},
        {date(2005, 3, 0), date(2005, 2, 28, 0, 0, 0, 0, 1)},
        {date(2005, 12, 31, 23, 59, 59, 1000), date(2006, 1, 1, 0, 0, 0, 0, 0)},
        {date(10000, 1, 1), date(9999, 12, 31, 23, 59, 59, 999, 5)},
        {date(0, 6, 1), date(1, 1, 1, 0, 0, 0, 0, 1)},
        {date(2005, 3, uint16_t(-3)), date(2005, 2, 25, 0, 0, 0, 0, 5)},  // signed: -3 is below 1
        {date(2005, 0, 1), date(2004, 12, 1, 0, 0, 0, 0, 3)},
        {date(2005, 1, 1, 0, 0, 0, uint16_t(-1)), date(2004, 12, 31, 23, 59, 59, 999, 5)},
        {date(2005, 1, 1, 48, 120), date(2005, 1, 3, 2, 0, 0, 0, 1)},
        {date(2004, 2, 29, 0, 0, 0, 0, 6), date(2004, 2, 29, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SystemTime t = c.in;
        EXPECT_EQ(CALnormalize(&t), 1);
        EXPECT_EQ(show(t), show(c.want)) << "from " << show(c.in);
    }
    EXPECT_EQ(CALnormalize(nullptr), 0);
    // Extreme fields finish quickly and land in range.
    SystemTime extreme = date(32767, 32767, 32767, 32767, 32767, 32767, 32767);
    // 32767 is the largest signed 16-bit value; the year alone already forces the clamp.
    CALnormalize(&extreme);
    EXPECT_EQ(show(extreme), show(date(9999, 12, 31, 23, 59, 59, 999, 5)));
}

TEST(CalDate, AddDays) {
    // 146097 days are one 400-year Gregorian cycle and exactly 20871 weeks. Three cycles and a day
    // from 1 March 2005 thus give 2 March 3205, with the weekday moved by only one. The row with 0
    // days shows that the time of day is kept.
    const struct {
        SystemTime in;
        int n;
        SystemTime want;
    } cases[] = {
        {date(2004, 3, 1, 0, 0, 0, 0, 1), -1, date(2004, 2, 29, 0, 0, 0, 0, 0)},
        {date(2004, 1, 1, 0, 0, 0, 0, 4), 366, date(2005, 1, 1, 0, 0, 0, 0, 6)},
        {date(2005, 3, 16, 0, 0, 0, 0, 3), -7, date(2005, 3, 9, 0, 0, 0, 0, 3)},
        {date(2005, 3, 16, 7, 8, 9, 10, 3), 0, date(2005, 3, 16, 7, 8, 9, 10, 3)},
        // A wrong weekday stays wrong by the same amount.
        {date(2005, 3, 16, 0, 0, 0, 0, 5), 1, date(2005, 3, 17, 0, 0, 0, 0, 6)},
        {date(2005, 3, 16, 0, 0, 0, 0, 5), -3, date(2005, 3, 13, 0, 0, 0, 0, 2)},
        // The year is not clamped.
        {date(9999, 12, 31, 0, 0, 0, 0, 5), 1, date(10000, 1, 1, 0, 0, 0, 0, 6)},
        {date(2005, 3, 1, 0, 0, 0, 0, 2), 146097 * 3 + 1, date(3205, 3, 2, 0, 0, 0, 0, 3)},
        {date(2005, 3, 1, 0, 0, 0, 0, 2), -146097 * 2 - 1, date(1205, 2, 28, 0, 0, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        SystemTime t = c.in;
        EXPECT_EQ(CALaddDays(&t, c.n), 1);
        EXPECT_EQ(show(t), show(c.want)) << "from " << show(c.in) << " by " << c.n;
    }
}

// Stepping day by day agrees with the day number, in both directions.
TEST(CalDate, AddDaysAgreesWithDayNumber) {
    SystemTime t = date(1899, 12, 25);
    // The helper leaves the weekday at 0, and CALaddDays only shifts it, so it must be right
    // before the steps begin.
    CALnormalize(&t);
    const int start = CALdayNumber(t);
    // 80000 days are about 219 years, enough to pass 1900, 2000 and 2100 and so both sides of the
    // century rule.
    for (int i = 1; i <= 80000; ++i) {
        CALaddDays(&t, 1);
        ASSERT_EQ(CALdayNumber(t), start + i) << show(t);
        ASSERT_EQ(t.weekday, CALdayNumber(t) % 7) << show(t);
    }
    for (int n : {-1, -29, -400, -36524, 12345, 1 << 30, -(1 << 30)}) {
        SystemTime a = date(5000, 6, 15);
        CALnormalize(&a);
        const int before = CALdayNumber(a);
        CALaddDays(&a, n);
        // 1 << 30 days are about 2.9 million years, more than a 16-bit year can hold, so day
        // numbers are compared only for years 1 to 9999.
        if (a.year >= 1 && a.year <= 9999) {
            EXPECT_EQ(CALdayNumber(a), before + n) << n;
        }
        EXPECT_GE(a.day, 1);
        // CALdaysInMonth gives 0 for a bad month, so together with the check above this also
        // requires a month from 1 to 12.
        EXPECT_LE(a.day, CALdaysInMonth(a));
    }
}

}  // namespace
