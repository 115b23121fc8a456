/*
 * Converts between dates and local day values, and finds solar terms and new moons by repeated
 * correction. Each search holds its moment as a whole day plus a fraction, set back 9 hours, asks
 * for the longitudes there and moves by the angle left over until a step is no more than a second.
 * CALlunarDate builds on both: it takes the last equinox or solstice, lines up five new moons with
 * four major terms, numbers the months and picks the one holding the day. No state is kept between
 * calls.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "simulation/cal_astro.h"

// The series must be evaluated in plain double precision, never in a wider format.
static_assert(FLT_EVAL_METHOD == 0);


namespace {

constexpr double kEpsilonDays = 1.1574074074074073e-05;  // one second
// The solar-term search settles in a handful of steps; the cap only guards against a
// corrupt value (NaN, far outside the calendar's years) turning it into an endless loop.
constexpr int kSolarTermStepCap = 1000;

// Truncation toward zero into the 32-bit range the calendar counts in; NaN gives 0.
int32_t itrunc(double x) {
    if (!(x == x)) return 0;
    // The limits are tested before the cast, because converting an out-of-range double to an
    // integer is undefined in C++.
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return int32_t(x);
}

// T in Julian centuries from the two halves of a search's moment.
double centuries(double tm1, double tm2) { return (tm2 + 0.5) / 36525 + (tm1 - 2451545) / 36525; }

// The same shift as in the searches: 9 hours off (0.375) and half a day on, as Julian dates begin
// at noon, leaves +0.125.
double centuriesOfDay(double v) { return (v + 0.125 - 2451545) / 36525; }

void lastSolarTerm(double v, double step, double invStep, SolarTerm* out) {
    double tm1 = itrunc(v);
    double tm2 = v - tm1 - 0.375;
    const double l = CALsunLongitude(centuries(tm1, tm2));
    // The target is the multiple of step at or below the present longitude: at 100 degrees with
    // step 30 it is 90, and the first correction is 10 * 1.0144, about 10.14 days back.
    const double l0 = step * itrunc(l * invStep);
    double d1 = 0, d2 = 1;
    for (int n = 0; std::fabs(d1 + d2) > kEpsilonDays && n < kSolarTermStepCap; ++n) {
        double d = CALsunLongitude(centuries(tm1, tm2)) - l0;
        // Near 0 degrees the difference may come out almost a full turn off; bringing it within
        // 180 either way keeps the step short.
        if (d > 180) d -= 360;
        else if (d < -180) d += 360;
        const double x = d * 1.0144444444444445;
        d1 = itrunc(x);
        d2 = x - d1;
        tm1 -= d1;
        tm2 -= d2;
        if (tm2 < 0) {
            tm2 += 1;
            tm1 -= 1;
        }
    }
    out->moment = tm2 + tm1 + 0.375;
    out->longitude = l0;
}

}  // namespace

// Brings an angle into one turn: 725 gives 5 and -30 gives 330.
double CALnormAngle(double a) {
    if (a < 0) {
        const double b = -a;
        return 360 - (b - 360.0 * itrunc(b * 0.002777777777777778));
    }
    return a - 360.0 * itrunc(a * 0.002777777777777778);
}

double CALdateToJd(const SystemTime& date) {
    int32_t y = date.year, m = date.month;
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    // January and February count as months 13 and 14 of the year before, so a leap day falls at
    // the end of the counted year. For 15 March 2005: 732326 + 5 - 20 + 30 + 1721088 = 2453429,
    // and the day makes it 2453444.
    const int32_t whole =
        itrunc(365.25 * y) + itrunc(0.0025 * y) - itrunc(0.01 * y) + itrunc(30.59 * (m - 2)) + 1721088;
    double v = double(whole) + date.day;
    v += date.hour / 24.0;
    v += date.minute / 1440.0;
    v += date.second / 86400.0;
    v += date.millisecond / 86400000.0;
    return v;
}

void CALjdToDate(SystemTime* out, double v) {
    // 64-bit steps: a value far outside the calendar's years gives a wrong date, not an overflow.
    int64_t i = itrunc(v + 68570);
    // Centuries, years and months are taken off in turn, in a year that starts in March. Day
    // 2453444 gives n = 69, yi = 5, j = 1 and day 15; k is 1 only for January and February, which
    // belong to the next year.
    const int64_t n = itrunc(double(i) * 2.7379070069885075e-05);
    i = i - itrunc(36524.25 * double(n) + 0.75);
    const int64_t yi = itrunc(double(i + 1) * 0.002737907006988508);
    i = i - itrunc(365.25 * double(yi)) + 31;
    const int64_t j = itrunc(double(i) * 0.032690421706440015);
    int64_t day = i - itrunc(30.59 * double(j));
    const int64_t k = itrunc(double(j) * 0.09090909090909091);
    const int64_t month = j + 2 - 12 * k;
    const int64_t year = 100 * (n - 49) + yi + k;
    if (month == 2 && day > 28) day = CALisLeapYear(uint16_t(year)) ? 29 : 28;

    double f = (v - itrunc(v)) * 86400000;
    const int32_t hour = itrunc(f * 2.7777777777777776e-07);
    f -= hour * 3600000.0;
    const int32_t minute = itrunc(f * 1.6666666666666667e-05);
    f -= minute * 60000.0;
    const int32_t second = itrunc(f * 0.001);
    const int32_t ms = itrunc(f - second * 1000.0);

    out->year = uint16_t(year);
    out->month = uint16_t(month);
    out->day = uint16_t(day);
    out->hour = uint16_t(hour);
    out->minute = uint16_t(minute);
    out->second = uint16_t(second);
    out->millisecond = uint16_t(ms);
}

int32_t CALrokuyo(int32_t month, int32_t day) {
    const int64_t r = (int64_t(month) + day - 2) % 6;
    return int32_t(r < 0 ? r + 6 : r);
}

int32_t CALsunCrossesOnDay(double v, double longitude) {
    const double d0 = itrunc(v);
    const double l0 = CALsunLongitude(centuriesOfDay(d0));
    const double l1 = CALsunLongitude(centuriesOfDay(d0 + 1));
    const double a = CALnormAngle(longitude);
    // The day includes its first midnight but not the next, so a crossing counts for one day only.
    // When the longitude wraps, say from 359.6 to 0.6, the second test applies and 0 still
    // matches.
    if (l0 <= l1) return (l0 <= a && a < l1) ? 1 : 0;
    return (a >= l0 || a < l1) ? 1 : 0;
}

void CALlastSolarTerm90(double v, SolarTerm* out) { lastSolarTerm(v, 90, 0.011111111111111112, out); }

void CALlastChuki(double v, SolarTerm* out) { lastSolarTerm(v, 30, 0.03333333333333333, out); }

double CALnewMoonBefore(double v) {
    double tm1 = itrunc(v);
    double tm2 = v - tm1 - 0.375;
    double d1 = 0, d2 = 1;
    for (int n = 1; std::fabs(d1 + d2) > kEpsilonDays; ++n) {
        const double t = centuries(tm1, tm2);
        const double s = CALsunLongitude(t);
        const double m = CALmoonLongitude(t);
        double d = m - s;
        // The first pass must go back in time, so a negative gap gains a full turn: Moon 10 and
        // Sun 350 give 20 degrees, not -340. Later a small negative gap may stay, letting an
        // overshoot be corrected forward.
        if (n == 1 && d < 0) d = CALnormAngle(d);
        else if (s >= 0 && s <= 20 && m >= 300) d = 360 - CALnormAngle(d);
        else if (std::fabs(d) > 40) d = CALnormAngle(d);
        const double x = d * 0.08202941388888889;
        d1 = itrunc(x);
        d2 = x - d1;
        tm1 -= d1;
        tm2 -= d2;
        if (tm2 < 0) {
            tm2 += 1;
            tm1 -= 1;
        }
        // A search not settled after 15 passes starts again 26 days before v; pass 31 ends the
        // loop in any case.
        if (n == 15 && std::fabs(d1 + d2) > kEpsilonDays) {
            tm1 = itrunc(v - 26);
            tm2 = 0;
        } else if (n > 30 && std::fabs(d1 + d2) > kEpsilonDays) {
            tm1 = v;
            tm2 = 0;
            break;
        }
    }
    return tm2 + tm1 + 0.375;
}

void CALlunarDate(double v, LunarDate* out) {
    SolarTerm c[4];
    CALlastSolarTerm90(v, &c[0]);
    // Major terms lie roughly 30 days apart, so 32 days on is past the next one but short of the
    // one after.
    for (int i = 1; i < 4; ++i) CALlastChuki(c[i - 1].moment + 32, &c[i]);

    double s[5];
    s[0] = CALnewMoonBefore(c[0].moment);
    for (int i = 1; i < 5; ++i) {
        s[i] = CALnewMoonBefore(s[i - 1] + 30);
        // A gap of 26 days or less means the search fell back on the same new moon, so it is
        // repeated from further on.
        if (std::abs(int64_t(itrunc(s[i - 1])) - itrunc(s[i])) <= 26) s[i] = CALnewMoonBefore(s[i - 1] + 35);
    }
    // Month 0 has to contain the first term. The list moves by one month when s[0] proves too
    // early or too late, comparing whole days because a month starts on the day of its new moon.
    if (itrunc(s[1]) <= itrunc(c[0].moment)) {
        for (int i = 0; i < 4; ++i) s[i] = s[i + 1];
        s[4] = CALnewMoonBefore(s[3] + 35);
    } else if (itrunc(s[0]) > itrunc(c[0].moment)) {
        for (int i = 4; i > 0; --i) s[i] = s[i - 1];
        s[0] = CALnewMoonBefore(s[0] - 27);
    }
    // Five new moons over only three major terms: one of the four months has none.
    bool leap = itrunc(s[4]) <= itrunc(c[3].moment);

    struct Month {
        int32_t month, leap, start;
    } months[5];
    // The quarter's month (2, 5, 8 or 11); reduced so that a corrupt longitude stays a month.
    int32_t first = 2 + (itrunc(c[0].longitude / 30) % 12 + 12) % 12;
    if (first > 12) first -= 12;
    months[0] = {first, 0, itrunc(s[0])};
    for (int i = 1; i < 5; ++i) {
        // Month i - 1 was numbered as an ordinary month in the last round. If it fails the term
        // test it takes the number before it and is marked leap, so 2, 3 becomes 2, leap 2, and
        // the count goes on with 3. The first month is exempt, having no predecessor here.
        if (leap && i != 1) {
            const int32_t term = itrunc(c[i - 1].moment);
            if (term <= itrunc(s[i - 1]) || term >= itrunc(s[i])) {
                months[i - 1] = {months[i - 2].month, 1, itrunc(s[i - 1])};
                leap = false;
            }
        }
        int32_t next = months[i - 1].month + 1;
        if (next == 13) next = 1;
        months[i] = {next, 0, itrunc(s[i])};
    }

    const int32_t t = itrunc(v);
    int k = 4;
    for (int i = 0; i < 5; ++i) {
        if (months[i].start == t) {
            k = i;
            break;
        }
        if (months[i].start > t) {
            k = i > 0 ? i - 1 : 0;
            break;
        }
    }

    SystemTime g;
    CALjdToDate(&g, v);
    out->leap = months[k].leap;
    out->month = months[k].month;
    out->day = int32_t(int64_t(t) - months[k].start + 1);
    // The fifth month has no following new moon in the list, so its length is reported as 0.
    out->monthLength = k < 4 ? int32_t(int64_t(months[k + 1].start) - months[k].start) : 0;
    out->year = g.year;
    // Early in a Gregorian year the lunar year before is still running: lunar month 12 in January
    // 2005 belongs to 2004.
    if (out->month > 9 && out->month > g.month) out->year -= 1;
    out->rokuyo = CALrokuyo(out->month, out->day);
}
