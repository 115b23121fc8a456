// The Japanese national holidays of 1980-2030, worked out by the calendar from a plan file
// that states the holiday law, against the published list of @holiday-jp/holiday_jp.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/platform_state.h"
#include "reference_data.h"
#include "simulation/calendar.h"
#include "simulation/sim_state.h"
#include "testkit/testkit.h"

namespace {

std::string iso(const SystemTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year, t.month, t.day);
    return b;
}

TEST(Holidays, JapaneseHolidays1980To2030) {
    std::set<std::string> published;
    for (const std::string& s : reference::lines("holidays.txt")) published.insert(s.substr(0, 10));
    ASSERT_GT(published.size(), 800u);

    // The plan file as a game ships it: Dat\AS_PlanS.CPD in the game folder.
    testkit::TempDir game;
    std::filesystem::create_directories(game / "Dat");
    std::filesystem::copy_file(std::filesystem::path(GSX_SIMULATION_TEST_DATA) / "holidays_jp.plan",
                               game / "Dat" / "AS_PlanS.CPD");
    gPlatform.moduleDir = game.path().string();
    FPKinitFiles();
    gSim.planBaseFolder.fill(0);
    gSim.planFolder.fill(0);
    std::strcpy(gSim.planFolder.data(), "Dat");

    SystemTime start;
    start.year = 1980, start.month = 1, start.day = 1;
    ASSERT_EQ(CALinit(gSim.calendar, &start, &start), 1);
    ASSERT_GT(gSim.calendar.entries.size(), 250u);

    // A window of a whole year at a time.
    std::set<std::string> ours;
    for (int year = 1980; year <= 2030; ++year) {
        const int days = CALisLeapYear(uint32_t(year)) ? 366 : 365;
        gSim.calendar.dayCount = days;
        gSim.calendar.days.resize(size_t(days));
        gSim.calendar.days[0].date.year = uint16_t(year);
        gSim.calendar.days[0].date.month = 1;
        gSim.calendar.days[0].date.day = 1;
        CALnormalize(&gSim.calendar.days[0].date);
        ASSERT_EQ(CALbuildDays(gSim.calendar, 0), 1);
        for (const DayRecord& d : gSim.calendar.days) {
            ASSERT_EQ(d.date.year, year);
            if (d.flags & kPlanHoliday) ours.insert(iso(d.date));
            // Sundays are off days; nothing else is.
            EXPECT_EQ(d.offDay, d.date.weekday == 0 ? 1 : 0) << iso(d.date);
        }
    }
    CALfree(gSim.calendar);
    gPlatform.moduleDir.clear();
    FPKinitFiles();

    // Where the calendar's rules differ from the law on purpose: true when only the calendar
    // has the holiday, false when only the list has it.
    const std::map<std::string, std::pair<bool, const char*>> differences = {
        // Kind 83 (a day between two holidays) has no start date; the law has it from
        // 27 December 1985.
        {"1982-05-04", {true, "kind 83 before 1986"}},
        {"1983-05-04", {true, "kind 83 before 1986"}},
        {"1984-05-04", {true, "kind 83 before 1986"}},
        // Kind 83 also wants neither neighbour to carry the Sunday mark; the law asks only
        // that the day itself is no Sunday, so a Saturday 4 May before a Sunday 5 May is one.
        {"1991-05-04", {false, "kind 83: 5 May on a Sunday"}},
        {"1996-05-04", {false, "kind 83: 5 May on a Sunday"}},
        {"2002-05-04", {false, "kind 83: 5 May on a Sunday"}},
        // Kind 80 makes only the day after a Sunday holiday a substitute holiday (the law to
        // 2006); since 2007 the law takes the next day that is not a holiday.
        {"2008-05-06", {false, "kind 80: 4 May on a Sunday"}},
        {"2009-05-06", {false, "kind 80: 3 May on a Sunday"}},
        {"2014-05-06", {false, "kind 80: 4 May on a Sunday"}},
        {"2015-05-06", {false, "kind 80: 3 May on a Sunday"}},
        {"2020-05-06", {false, "kind 80: 3 May on a Sunday"}},
        {"2025-05-06", {false, "kind 80: 4 May on a Sunday"}},
        {"2026-05-06", {false, "kind 80: 3 May on a Sunday"}},
    };
    std::set<std::string> differing;
    for (const std::string& d : ours)
        if (!published.count(d)) differing.insert(d);
    for (const std::string& d : published)
        if (!ours.count(d)) differing.insert(d);
    for (const std::string& d : differing) {
        auto it = differences.find(d);
        if (it == differences.end()) {
            ADD_FAILURE() << d << ": " << (ours.count(d) ? "only the calendar" : "only the list") << " has a holiday";
        } else {
            EXPECT_EQ(it->second.first, ours.count(d) > 0) << d << " (" << it->second.second << ")";
        }
    }
    for (const auto& [d, why] : differences)
        EXPECT_TRUE(differing.count(d) > 0) << d << " (" << why.second << ") agrees now";
    std::printf("holidays 1980-2030: %zu published, %zu by the calendar, %zu differ\n", published.size(), ours.size(),
                differing.size());
}

}  // namespace
