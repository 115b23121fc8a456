// New moons, major solar terms and leap months against an independent ephemeris
// (astronomy-engine), 1900-2100.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "reference_data.h"
#include "simulation/cal_astro.h"

namespace {

// The series take universal time for dynamical time (a minute off in 2000, three in 2100).
// New moons stay within four minutes. The Sun's series has no aberration or nutation terms
// (the 18.6-year nutation shows in the errors): its solar terms come 2-16 minutes early.
constexpr double kNewMoonToleranceMinutes = 5;
constexpr double kSolarTermToleranceMinutes = 20;

TEST(Ephemeris, NewMoons) {
    const auto refs = reference::lines("new_moons.txt");
    double worst = 0;
    for (const std::string& s : refs) {
        const double v = reference::dayValueOfUt(std::stod(s));
        // Started half a day after the new moon, as the lunisolar date starts its searches. (From
        // a day or more after a new moon with the Sun at 0-20 degrees, the search's special case
        // for that quarter can walk back to the previous new moon; the lunisolar date then
        // searches again from further on.)
        const double ours = CALnewMoonBefore(v + 0.5);
        const double minutes = std::fabs(ours - v) * 1440;
        worst = std::max(worst, minutes);
        EXPECT_LT(minutes, kNewMoonToleranceMinutes) << "new moon at ut " << s;
    }
    EXPECT_GT(refs.size(), 2400u);
    std::printf("new moons: %zu, worst difference %.2f minutes\n", refs.size(), worst);
}

TEST(Ephemeris, MajorSolarTerms) {
    const auto refs = reference::lines("chuki.txt");
    double worst = 0;
    for (const std::string& s : refs) {
        double lon = 0, ut = 0;
        ASSERT_EQ(std::sscanf(s.c_str(), "%lf %lf", &lon, &ut), 2) << s;
        const double v = reference::dayValueOfUt(ut);
        SolarTerm term;
        CALlastChuki(v + 1, &term);
        EXPECT_EQ(term.longitude, lon) << s;
        const double minutes = std::fabs(term.moment - v) * 1440;
        worst = std::max(worst, minutes);
        EXPECT_LT(minutes, kSolarTermToleranceMinutes) << "term " << s;
        if (std::fmod(lon, 90) == 0) {
            SolarTerm quarter;
            CALlastSolarTerm90(v + 1, &quarter);
            EXPECT_EQ(quarter.longitude, lon) << s;
            EXPECT_EQ(quarter.moment, term.moment) << s;
        }
    }
    EXPECT_GT(refs.size(), 2400u);
    std::printf("major solar terms: %zu, worst difference %.2f minutes\n", refs.size(), worst);
}

std::string isoDate(double v) {
    SystemTime t;
    CALjdToDate(&t, v);
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year, t.month, t.day);
    return b;
}

// Every lunisolar month from 1900 to 2100: where it starts, its number and whether it is a
// leap month.
TEST(Ephemeris, LunarMonths) {
    std::map<std::string, std::pair<int, int>> expected;  // start -> month, leap
    for (const std::string& s : reference::lines("lunar_months.txt")) {
        int month = 0, leap = 0;
        ASSERT_EQ(std::sscanf(s.c_str() + 10, "%d %d", &month, &leap), 2) << s;
        if (s.substr(0, 4) >= "1900" && s.substr(0, 4) <= "2100") expected[s.substr(0, 10)] = {month, leap};
    }
    ASSERT_GT(expected.size(), 2400u);

    // Walk the calendar's months, one evaluation per month.
    std::map<std::string, std::pair<int, int>> ours;
    SystemTime first;
    first.year = 1900, first.month = 1, first.day = 1;
    SystemTime last = first;
    last.year = 2100, last.month = 12, last.day = 1;
    const double end = CALdateToJd(last);
    for (double v = CALdateToJd(first); v < end;) {
        LunarDate l;
        CALlunarDate(v, &l);
        if (l.day == 1) ours[isoDate(v)] = {l.month, l.leap};
        v += l.monthLength > 0 && l.day <= l.monthLength ? l.monthLength - l.day + 1 : 1;
    }

    // Where the two differ, and why.
    const std::map<std::string, std::string> irregular = {
        // New moons within a minute of local midnight: the series put them just after it.
        {"1908-09-25", "new moon 23:59:45"},
        {"1908-09-26", "new moon 23:59:45"},
        {"2017-02-26", "new moon 23:59:03"},
        {"2017-02-27", "new moon 23:59:03"},
        {"2051-11-03", "new moon 23:59:43"},
        {"2051-11-04", "new moon 23:59:43"},
        {"2074-08-22", "new moon 23:59:48"},
        {"2074-08-23", "new moon 23:59:48"},
        // 2033: the months from 25 August and from 22 December both lack a major term. The
        // calendar, working a quarter at a time from the last solstice or equinox, makes both
        // leap months (leap 7, then 8, 9, 10 and leap 11); the usual rule keeps the 11th month
        // on the winter solstice and has one leap month, the 11th.
        {"2033-08-25", "2033 problem"},
        {"2033-09-23", "2033 problem"},
        {"2033-10-23", "2033 problem"},
        {"2033-11-22", "2033 problem"},
    };
    std::set<std::string> differing;
    for (const auto& [date, m] : expected)
        if (date > "1900-02" && (!ours.count(date) || ours[date] != m)) differing.insert(date);
    for (const auto& [date, m] : ours)
        if (!expected.count(date) || expected[date] != m) differing.insert(date);
    auto show = [](const std::map<std::string, std::pair<int, int>>& t, const std::string& d) {
        auto it = t.find(d);
        if (it == t.end()) return std::string("no month starts");
        return (it->second.second ? "leap " : "") + std::to_string(it->second.first);
    };
    for (const std::string& d : differing) {
        EXPECT_TRUE(irregular.count(d) > 0)
            << d << ": ephemeris " << show(expected, d) << ", calendar " << show(ours, d);
    }
    for (const auto& [d, why] : irregular) EXPECT_TRUE(differing.count(d) > 0) << d << " (" << why << ") agrees now";
    int leaps = 0;
    for (const auto& [date, m] : expected) leaps += m.second;
    std::printf("lunisolar months: %zu (%d leap) by the ephemeris, %zu by the calendar, %zu differ\n", expected.size(),
                leaps, ours.size(), differing.size());
}

}  // namespace
