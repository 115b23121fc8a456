/*
 * Checks the calendar's astronomy against known dates. A date goes through CALdateToJd into a day
 * value that is whole at midnight, and the searches for sun positions, new moons and lunar dates
 * start from that value. Moments found by a search are fractional day values too, so casting one
 * to int gives its day for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simulation/cal_astro.h"

namespace {

SystemTime date(int y, int m, int d, int h = 0, int wd = 0) {
    SystemTime t;
    t.year = uint16_t(y), t.month = uint16_t(m), t.day = uint16_t(d), t.hour = uint16_t(h), t.weekday = uint16_t(wd);
    return t;
}

double jd(int y, int m, int d) { return CALdateToJd(date(y, m, d)); }

TEST(CalAstro, DateToJd) {
    // Midnight is a whole number here, while the astronomical Julian date has a half there: 1
    // January 2000 at 0h is 2451544.0 against 2451544.5. Noon therefore adds 0.5.
    EXPECT_EQ(jd(2000, 1, 1), 2451544.0);
    EXPECT_EQ(jd(2005, 3, 15), 2453444.0);
    EXPECT_EQ(CALdateToJd(date(2005, 3, 15, 12)), 2453444.5);
    SystemTime t = date(2005, 3, 15, 6);
    t.minute = 30;
    EXPECT_DOUBLE_EQ(CALdateToJd(t), 2453444.0 + 6.5 / 24);
}

TEST(CalAstro, JdToDate) {
    SystemTime t;
    // 77 is no real weekday, so a write to the field would show.
    t.weekday = 77;
    CALjdToDate(&t, 2453444.75);
    EXPECT_EQ(t.year, 2005);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 18);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 0);
    EXPECT_EQ(t.weekday, 77);  // untouched
    // The month-length fix-up: the raw steps give 30 February for both of these.
    CALjdToDate(&t, jd(2004, 2, 29));
    EXPECT_EQ(t.month * 100 + t.day, 229);
    CALjdToDate(&t, jd(2005, 2, 28));
    EXPECT_EQ(t.month * 100 + t.day, 228);
}

// The day value and its inverse agree on every day from 1600 to 2400.
TEST(CalAstro, JdRoundTrip) {
    for (double v = jd(1600, 1, 1); v < jd(2400, 1, 1); v += 1) {
        SystemTime t;
        // A quarter of a day is exact in binary, so the hour must be 6 with no rounding slack.
        CALjdToDate(&t, v + 0.25);
        ASSERT_EQ(CALdateToJd(date(t.year, t.month, t.day)), v) << t.year << "-" << t.month << "-" << t.day;
        ASSERT_EQ(t.hour, 6);
    }
}

TEST(CalAstro, NormAngle) {
    const struct {
        // Both ends of the range can come out: -360 gives 360, while 0 and 360 give 0. Callers
        // can't assume a result below 360.
        double in, want;
    } cases[] = {{-30, 330}, {725, 5}, {-360, 360}, {0, 0}, {360, 0}, {359.5, 359.5}, {-720.25, 359.75}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(CALnormAngle(c.in), c.want) << c.in;
}

// All four rows fit (month + day + 4) % 6: for 12 and 30 that is 46 % 6 = 4.
TEST(CalAstro, Rokuyo) {
    EXPECT_EQ(CALrokuyo(1, 1), 0);
    EXPECT_EQ(CALrokuyo(12, 30), 4);
    EXPECT_EQ(CALrokuyo(2, 6), 0);
    EXPECT_EQ(CALrokuyo(0, 0), 4);  // never negative
}

TEST(CalAstro, LunarDates) {
    const struct {
        int y, m, d;
        // A leap month repeats the number of the month before it, so 21 March 2004 is day 1 of a
        // second month with leap set. A length of -1 means the row doesn't pin the month length.
        int month, day, leap, length, rokuyo;
    } cases[] = {
        {2005, 3, 15, 2, 6, 0, 30, 0},  {2005, 2, 9, 1, 1, 0, 29, 0},  {2004, 3, 21, 2, 1, 1, -1, 1},
        {2006, 8, 24, 7, 1, 1, -1, 0},  {2009, 6, 23, 5, 1, 1, -1, 4}, {2012, 4, 21, 3, 1, 1, -1, 2},
        {2014, 10, 24, 9, 1, 1, -1, 2},
    };
    for (auto c : cases) {
        LunarDate l;
        CALlunarDate(jd(c.y, c.m, c.d), &l);
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(l.year, c.y);
        EXPECT_EQ(l.month, c.month);
        EXPECT_EQ(l.day, c.day);
        EXPECT_EQ(l.leap, c.leap);
        if (c.length >= 0) {
            EXPECT_EQ(l.monthLength, c.length);
        } else {
            EXPECT_TRUE(l.monthLength == 29 || l.monthLength == 30 || l.monthLength == 0) << l.monthLength;
        }
        EXPECT_EQ(l.rokuyo, c.rokuyo);
    }
}

// The lunisolar year starts before the Gregorian one: the twelfth month of 2004 runs into
// January 2005.
TEST(CalAstro, LunarYearOfTheLastMonths) {
    LunarDate l;
    CALlunarDate(jd(2005, 1, 20), &l);
    EXPECT_EQ(l.month, 12);
    EXPECT_EQ(l.year, 2004);
}

TEST(CalAstro, EquinoxDays) {
    for (int y = 2000; y <= 2012; ++y) {
        const int spring = (y == 2002 || y == 2003 || y == 2006 || y == 2007 || y == 2010 || y == 2011) ? 21 : 20;
        const int autumn = y == 2012 ? 22 : 23;
        // Nine days are tried around each equinox, so a crossing claimed on a neighbouring day
        // fails as well as a missed one.
        for (int d = 17; d <= 25; ++d) {
            EXPECT_EQ(CALsunCrossesOnDay(jd(y, 3, d), 0), d == spring ? 1 : 0) << y << "-03-" << d;
            EXPECT_EQ(CALsunCrossesOnDay(jd(y, 9, d), 180), d == autumn ? 1 : 0) << y << "-09-" << d;
        }
    }
    // Any time within the day names the same day; 360 is 0.
    EXPECT_EQ(CALsunCrossesOnDay(jd(2005, 3, 20) + 0.99, 360), 1);
}

TEST(CalAstro, SolarTermsAndNewMoons) {
    SolarTerm term;
    CALlastSolarTerm90(jd(2005, 3, 15), &term);
    // The equinox of 2005 is on 20 March, so from the 15th the last multiple of 90 is still 270.
    EXPECT_EQ(term.longitude, 270);
    EXPECT_EQ(int(term.moment), int(jd(2004, 12, 21)));  // the winter solstice, 21 December
    CALlastChuki(jd(2005, 3, 15), &term);
    EXPECT_EQ(term.longitude, 330);
    EXPECT_EQ(int(term.moment), int(jd(2005, 2, 18)));
    // Turns the moment into Julian centuries from J2000.0. The moment is in UTC+9 days starting at
    // midnight, so the astronomical date is 0.5 - 9/24 = 0.125 higher. The sun moves about a
    // degree a day, which makes 1e-4 some nine seconds.
    EXPECT_NEAR(CALsunLongitude((term.moment + 0.125 - 2451545) / 36525), 330, 1e-4);
    // The new moon of 10 March 2005 (UTC 09:10, 18:10 at UTC+9).
    const double nm = CALnewMoonBefore(jd(2005, 3, 15));
    EXPECT_EQ(int(nm), int(jd(2005, 3, 10)));
    // 18:10 is 18.17 hours; the tolerance is 12 minutes.
    EXPECT_NEAR((nm - int(nm)) * 24, 18.17, 0.2);
}

TEST(CalAstro, SearchesEndOnAbsurdInput) {
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, 1e12, -1e9}) {
        SolarTerm term;
        CALlastChuki(v, &term);
        // A longitude of NaN would fail here too, since fmod of it is not equal to 0.
        EXPECT_EQ(std::fmod(term.longitude, 30), 0) << v;
        LunarDate l;
        CALlunarDate(v, &l);
        EXPECT_GE(l.rokuyo, 0) << v;
        EXPECT_LT(l.rokuyo, 6) << v;
    }
}

}  // namespace
