/*
 * Checks the calendar at three levels, from a single rule to a full start-up. Plan entries are
 * built in memory and added to a local CalendarState, and one day is matched against them with
 * CALmatchDay. Where neighbours or the running rokuyo matter, CALbuildDays fills a whole run of
 * days instead. The CalendarInit tests work on the global gSim.calendar, which CALinit fills from
 * a plan file in a temporary folder and from a fixed clock. Expected match lists hold indexes into
 * the entry table, so the order in which entries are added is part of each expectation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/platform_state.h"
#include "simulation/cal_astro.h"
#include "simulation/cal_clock.h"
#include "simulation/calendar.h"
#include "simulation/sim_state.h"
#include "testkit/testkit.h"

namespace {

// Normalising fills in the weekday, which the weekly rules compare, and carries a day past the
// month's end: day 1 + 16 * 7 = 113 of March 2005 becomes 21 June.
SystemTime date(int y, int m, int d) {
    SystemTime t;
    t.year = uint16_t(y), t.month = uint16_t(m), t.day = uint16_t(d);
    CALnormalize(&t);
    return t;
}

// Nothing is normalised here, so the weekday is just what the caller passes: a rule by weekday
// must name it, and a case can pass an impossible one such as 7.
PlanEntry entry(uint32_t kind, int y, int m, int d, int weekday = 0, int hour = 0, int minute = 0) {
    PlanEntry e;
    e.kind = kind;
    e.date.year = uint16_t(y), e.date.month = uint16_t(m), e.date.day = uint16_t(d);
    e.date.weekday = uint16_t(weekday), e.date.hour = uint16_t(hour), e.date.minute = uint16_t(minute);
    return e;
}

// The position in the list becomes the entry's index in the table, the number that
// DayRecord::matches holds.
CalendarState withEntries(std::initializer_list<PlanEntry> entries) {
    CalendarState st;
    for (const PlanEntry& e : entries) CALaddPlan(nullptr, st, e);
    return st;
}

// Without neighbours a rule that looks at them has nothing to go by: kind 83 matches here only
// when both prev and next are given.
bool matches(const CalendarState& st, const SystemTime& day, const DayRecord* prev = nullptr,
             const DayRecord* next = nullptr) {
    DayRecord r;
    r.date = day;
    CALmatchDay(r, st, prev, next);
    return !r.matches.empty();
}

// Builds a window of `count` days from `start` and returns the records.
std::vector<DayRecord> window(CalendarState& st, const SystemTime& start, int count) {
    // The count and the size of the vector are set together, and only day 0 gets a date:
    // CALbuildDays derives the others from it, the offset 0 leaving the start in place. The
    // records come back as a copy, so a later rebuild of st does not change them.
    st.dayCount = count;
    st.days.assign(size_t(count), DayRecord{});
    st.days[0].date = start;
    st.today.date = start;
    EXPECT_EQ(CALbuildDays(st, 0), 1);
    return st.days;
}

TEST(Calendar, RuleKinds) {
    // The low four bits are a parameter in some families: 48 + n is every n + 1 weeks and 64 + n
    // every n + 1 days, so 63 means 16 weeks and 79 means 16 days, counted both forwards and
    // backwards from the entry's date. Kind 33 keeps the distance from the month's end: 30 January
    // is one day short of it, which gives 29 April and 27 February 2005. Kinds 18 and 34 keep the
    // week within the month, (day - 1) / 7: 15 March and 21 June both give 2, 14 June gives 1.
    const struct {
        PlanEntry e;
        SystemTime day;
        bool want;
    } cases[] = {
        {entry(0, 2005, 3, 1), date(2005, 3, 1), true},
        {entry(0, 2005, 3, 1), date(2006, 3, 1), false},
        {entry(16, 2005, 3, 1), date(2031, 3, 1), true},
        {entry(16, 2005, 3, 1), date(2005, 3, 2), false},
        {entry(18, 2005, 1, 10, 1), date(2005, 1, 10), true},  // second Monday of January
        {entry(18, 2005, 1, 10, 1), date(2005, 1, 3), false},
        {entry(18, 2005, 1, 10, 1), date(2007, 1, 8), true},
        {entry(18, 2005, 1, 10, 1), date(2007, 2, 12), false},
        {entry(32, 2005, 1, 31), date(2005, 3, 31), true},
        {entry(32, 2005, 1, 31), date(2005, 4, 30), false},
        {entry(33, 2005, 1, 31), date(2005, 4, 30), true},  // the last day of every month
        {entry(33, 2005, 1, 31), date(2005, 2, 28), true},
        {entry(33, 2005, 1, 31), date(2004, 2, 29), true},
        {entry(33, 2005, 1, 31), date(2004, 2, 28), false},
        {entry(33, 2005, 1, 30), date(2005, 4, 29), true},  // the last but one
        {entry(33, 2005, 1, 30), date(2005, 2, 27), true},
        {entry(33, 2005, 1, 30), date(2005, 4, 30), false},
        {entry(34, 2005, 3, 15, 2), date(2005, 6, 21), true},  // third-week Tuesday of any month
        {entry(34, 2005, 3, 15, 2), date(2005, 6, 14), false},
        {entry(48, 2005, 3, 1, 2), date(2005, 3, 8), true},
        {entry(48, 2005, 3, 1, 7), date(2005, 3, 6), false},  // weekday 7 matches nothing
        {entry(50, 2005, 3, 1, 2), date(2005, 3, 22), true},  // every 3 weeks
        {entry(50, 2005, 3, 1, 2), date(2005, 2, 8), true},
        {entry(50, 2005, 3, 1, 2), date(2005, 3, 15), false},
        {entry(49, 2005, 3, 1, 2), date(2005, 3, 15), true},
        {entry(63, 2005, 3, 1, 2), date(2005, 3, 1 + 16 * 7), true},
        {entry(64, 2005, 3, 1), date(1999, 7, 7), true},
        {entry(66, 2005, 3, 1), date(2005, 3, 4), true},  // every 3 days
        {entry(66, 2005, 3, 1), date(2005, 2, 26), true},
        {entry(66, 2005, 3, 1), date(2005, 3, 2), false},
        {entry(65, 2005, 3, 1), date(2005, 3, 3), true},
        {entry(79, 2005, 3, 1), date(2005, 3, 17), true},
        {entry(79, 2005, 3, 1), date(2005, 3, 16), false},
        {entry(81, 2005, 3, 1), date(2005, 3, 20), true},
        {entry(82, 2005, 3, 1), date(2005, 9, 23), true},
        {entry(84, 2005, 3, 1), date(2005, 3, 1), false},             // no such kind
        {entry(0x1234500 | 16, 2005, 3, 1), date(2005, 3, 1), true},  // other bits do not count
    };
    for (const auto& c : cases) {
        const CalendarState st = withEntries({c.e});
        // The message masks the kind to its low byte, the part that selects the rule; the bits
        // above it are flags.
        EXPECT_EQ(matches(st, c.day), c.want)
            << "kind " << (c.e.kind & 0xFF) << " on " << c.day.year << "-" << c.day.month << "-" << c.day.day;
    }
}

TEST(Calendar, VernalEquinoxOnlyOnItsDay) {
    const CalendarState st = withEntries({entry(81 | kPlanHoliday, 2005, 1, 1)});
    // The whole month is tried, so a match on a neighbouring day fails as well. The entry's own
    // date, 1 January, plays no part in these kinds.
    for (int d = 1; d <= 31; ++d) EXPECT_EQ(matches(st, date(2005, 3, d)), d == 20) << d;
    const CalendarState autumn = withEntries({entry(82, 2005, 1, 1)});
    for (int d = 1; d <= 30; ++d) EXPECT_EQ(matches(autumn, date(2005, 9, d)), d == 23) << d;
}

TEST(Calendar, SubstituteHoliday) {
    const PlanEntry may3 = entry(16 | kPlanHoliday, 2000, 5, 3);
    // Weekday 0 is Sunday, so this entry puts the flag 0x400000 on every Sunday; together with the
    // holiday flag it tells a holiday on a Sunday from one on a weekday.
    const PlanEntry sundays = entry(48 | 0x400000, 2000, 1, 2, 0);
    const PlanEntry substitute = entry(80 | kPlanHoliday, 2000, 1, 1);
    const PlanEntry may4 = entry(16 | kPlanHoliday, 2000, 5, 4);
    {
        CalendarState st = withEntries({may3, sundays, substitute});
        const auto days = window(st, date(2009, 5, 1), 6);  // 3 May 2009 is a Sunday
        // The window starts on 1 May, so days[2] is the 3rd and days[3] the 4th. The flags of all
        // entries matching a day are combined: may3 gives one, sundays the other.
        EXPECT_EQ(days[2].flags, kPlanHoliday | 0x400000u);
        EXPECT_EQ(days[3].flags, kPlanHoliday);
        EXPECT_EQ(days[3].matches, std::vector<int32_t>{2});
        EXPECT_EQ(days[4].flags, 0u);
    }
    {
        // An earlier entry already made 4 May a holiday: no substitute.
        CalendarState st = withEntries({may3, sundays, may4, substitute});
        const auto days = window(st, date(2009, 5, 1), 6);
        // The same list as above with another meaning: index 2 is now may4, and the substitute at
        // index 3 is absent.
        EXPECT_EQ(days[3].matches, std::vector<int32_t>{2});
    }
    {
        // Later in the table it counts for nothing: the substitute is there first.
        CalendarState st = withEntries({may3, sundays, substitute, may4});
        const auto days = window(st, date(2009, 5, 1), 6);
        // Entries are tried in table order, so the substitute at 2 matches before may4 at 3 has
        // made the day a holiday.
        EXPECT_EQ(days[3].matches, (std::vector<int32_t>{2, 3}));
    }
    {
        CalendarState st = withEntries({may3, sundays, substitute});
        const auto days = window(st, date(2005, 5, 1), 6);  // 3 May 2005 is a Tuesday
        EXPECT_EQ(days[3].flags, 0u);
    }
}

TEST(Calendar, DayBetweenHolidays) {
    const PlanEntry may3 = entry(16 | kPlanHoliday, 2000, 5, 3);
    const PlanEntry may5 = entry(16 | kPlanHoliday, 2000, 5, 5);
    const PlanEntry sundays = entry(48 | 0x400000, 2000, 1, 2, 0);
    const PlanEntry between = entry(83 | kPlanHoliday, 2000, 1, 1);
    CalendarState st = withEntries({may3, may5, sundays, between});
    auto days = window(st, date(2005, 5, 1), 7);  // Tuesday to Thursday
    // days[3] is 4 May, with a holiday on either side; index 3 is the entry of kind 83.
    EXPECT_EQ(days[3].matches, std::vector<int32_t>{3});
    EXPECT_EQ(days[3].flags, kPlanHoliday);
    days = window(st, date(2008, 5, 1), 7);  // 4 May 2008 is a Sunday
    // Only the Sunday entry matches: a day that is itself a Sunday does not become the day
    // between, though both neighbours are holidays.
    EXPECT_TRUE(days[3].matches == std::vector<int32_t>{2});
    days = window(st, date(2009, 5, 1), 7);  // 3 May 2009 is a Sunday: a neighbour with a mark
    EXPECT_TRUE(days[3].matches.empty());

    // Matched as the neighbour pass does (no next day yet), the day never gets it.
    DayRecord prev, next;
    prev.date = date(2005, 5, 3);
    // The neighbours are matched first, because kind 83 depends on what their own entries made of
    // them and not just on their dates.
    CALmatchDay(prev, st, nullptr, nullptr);
    next.date = date(2005, 5, 5);
    CALmatchDay(next, st, nullptr, nullptr);
    EXPECT_FALSE(matches(st, date(2005, 5, 4), &prev, nullptr));
    EXPECT_TRUE(matches(st, date(2005, 5, 4), &prev, &next));
    EXPECT_FALSE(matches(st, date(2005, 5, 4), nullptr, &next));
}

TEST(Calendar, OrderByTimeOfDay) {
    CalendarState st = withEntries({
        entry(64, 2005, 1, 1, 0, 9, 0),
        entry(64, 2005, 1, 1, 0, 9, 0),
        entry(64 | kPlanPreviousDay, 2005, 1, 1, 0, 23, 0),
        entry(64, 2005, 1, 1, 0, 8, 59),
        entry(64, 2005, 1, 1, 0, 0, 0),
    });
    DayRecord r;
    r.date = date(2005, 3, 16);
    EXPECT_EQ(CALmatchDay(r, st, nullptr, nullptr), 1);
    // The sort key is the time of day, less a whole day for kPlanPreviousDay: 23:00 becomes -60
    // minutes, ahead of midnight at 0 and 8:59 at 539. The two entries at 9:00 tie and stay in
    // table order.
    EXPECT_EQ(r.matches, (std::vector<int32_t>{2, 4, 3, 0, 1}));
    // Signed fields: an hour of -1 sorts before midnight.
    st.entries[4].date.hour = uint16_t(-1);
    CALmatchDay(r, st, nullptr, nullptr);
    // Entry 4 now has the key -60 as well and ties with entry 2, so the lower index still leads.
    // Read as unsigned, the hour would be 65535 and entry 4 would come last. Matching the same
    // record again replaces its list, it does not append.
    EXPECT_EQ(r.matches, (std::vector<int32_t>{2, 4, 3, 0, 1}));
    st.entries[4].date.hour = 22;
    st.entries[4].kind |= kPlanPreviousDay;
    CALmatchDay(r, st, nullptr, nullptr);
    // 22:00 on the previous day is -120 minutes, now ahead of entry 2 at -60.
    EXPECT_EQ(r.matches, (std::vector<int32_t>{4, 2, 3, 0, 1}));
}

TEST(Calendar, LongListsSortLikeTheShellSort) {
    CalendarState st;
    // Five hours by three minutes give just 15 different times for 100 entries, so nearly every
    // comparison of equal times is put to the test.
    for (int i = 0; i < 100; ++i) CALaddPlan(nullptr, st, entry(64, 2005, 1, 1, 0, (i * 7) % 5, (i * 13) % 3));
    DayRecord r;
    r.date = date(2005, 3, 16);
    CALmatchDay(r, st, nullptr, nullptr);
    ASSERT_EQ(r.matches.size(), 100u);
    for (size_t i = 1; i < r.matches.size(); ++i) {
        const PlanEntry& a = st.entries[size_t(r.matches[i - 1])];
        const PlanEntry& b = st.entries[size_t(r.matches[i])];
        const int ka = a.date.hour * 60 + a.date.minute, kb = b.date.hour * 60 + b.date.minute;
        // Strictly rising by time and then by index leaves exactly one valid order for the 100
        // entries, and an index listed twice would fail too.
        ASSERT_TRUE(ka < kb || (ka == kb && r.matches[i - 1] < r.matches[i])) << i;
    }
}

TEST(Calendar, FlagsAndOffDay) {
    CalendarState st = withEntries({
        entry(64 | 0x100000, 2005, 1, 1),
        entry(64 | 0x200000 | kPlanOffDay | kPlanNotOffDay, 2005, 1, 1),
        entry(16 | kPlanOffDay, 2005, 3, 16),
    });
    DayRecord r;
    r.date = date(2005, 3, 16);
    CALmatchDay(r, st, nullptr, nullptr);
    // The flags of entries 0 and 1 combine to 0x300000; the off-day bits are not among them but
    // show in offDay.
    EXPECT_EQ(r.flags, 0x300000u);
    // kPlanNotOffDay cancels the off day of its own entry; entry 2, which follows it, still makes
    // 16 March an off day.
    EXPECT_EQ(r.offDay, 1);
    r.date = date(2005, 3, 17);
    CALmatchDay(r, st, nullptr, nullptr);
    EXPECT_EQ(r.offDay, 0);  // the cancelled one only
    // Clearing empties the matches and flags but leaves the date, so the record can be matched
    // again.
    EXPECT_EQ(CALclearDay(r), 1);
    EXPECT_TRUE(r.matches.empty());
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.date.day, 17);
}

// The rokuyo that the window steps day by day equals the one of each day's own lunisolar date.
TEST(Calendar, WindowRokuyoFollowsTheLunarMonths) {
    CalendarState st;
    // 800 days reach 10 March 2006 and so cross many lunar month starts, where a plain daily step
    // would go wrong. No plan entries are needed for the rokuyo.
    const auto days = window(st, date(2004, 1, 1), 800);
    for (const DayRecord& d : days) {
        LunarDate l;
        CALlunarDate(CALdateToJd(d.date), &l);
        ASSERT_EQ(d.rokuyo, l.rokuyo) << d.date.year << "-" << d.date.month << "-" << d.date.day;
    }
}

TEST(Calendar, MovingTheWindow) {
    CalendarState st;
    window(st, date(2005, 3, 15), 1);
    EXPECT_EQ(st.days[0].rokuyo, 0);  // lunar 2/6
    EXPECT_EQ(CALbuildDays(st, 1), 1);
    EXPECT_EQ(st.days[0].date.day, 16);
    EXPECT_EQ(st.days[0].date.weekday, 3);
    EXPECT_EQ(st.days[0].rokuyo, 1);
    // The offset counts from the current start, already moved to 16 March, and not from the first
    // one: 40 days back is 4 February.
    EXPECT_EQ(CALbuildDays(st, -40), 1);
    EXPECT_EQ(st.days[0].date.month, 2);
    EXPECT_EQ(st.days[0].date.day, 4);
    LunarDate l;
    CALlunarDate(CALdateToJd(st.days[0].date), &l);
    EXPECT_EQ(st.days[0].rokuyo, l.rokuyo);
}

SystemTime fixedNow() {
    SystemTime t = date(2005, 3, 16);
    // The hour is set after normalising; CalendarInit expects it to arrive unchanged in today's
    // date.
    t.hour = 10;
    return t;
}

class CalendarInit : public testing::Test {
protected:
    void SetUp() override {
        // The module folder is set before FPKinitFiles runs, and TearDown keeps the same order
        // when it clears the folder again.
        gPlatform.moduleDir = dir.path().string();
        FPKinitFiles();
        gSim.planBaseFolder.fill(0);
        gSim.planFolder.fill(0);
        std::strcpy(gSim.planFolder.data(), "Dat");
        std::filesystem::create_directories(dir / "Dat");
        CALsetClockSource(fixedNow);
    }
    void TearDown() override {
        // The calendar and the clock source are global, so both are put back here or the next test
        // would start with this one's plans and date.
        CALfree(gSim.calendar);
        CALsetClockSource(nullptr);
        gPlatform.moduleDir.clear();
        FPKinitFiles();
    }
    testkit::TempDir dir;
};

TEST_F(CalendarInit, TodayAndWindowFromTheClock) {
    testkit::writeFile(dir / "Dat" / "AS_PlanS.CPD",
                       "// today's plans\n"
                       "16|0x800000, 2000, 3, 16, 0, 9, 0, 0, 0, 0, 0, 0, Today, \"\"\n"
                       "0x800010, 2000, 3, 16, 0, 9, 0, 0, 0, 0, 0, 0, Today, \"text\"\n"
                       "0x30, 2000, 1, 1, 6, 12, 0, 0, 0, 0, 0, 0, Saturday, \"\"\n");
    // The plan file was written after SetUp had initialised the files, so the cache is dropped
    // before CALinit looks for it.
    FPKresetFileCache();
    EXPECT_EQ(CALinit(gSim.calendar, nullptr, nullptr), 1);
    EXPECT_EQ(gSim.calendar.valid, 1);
    EXPECT_EQ(gSim.calendar.dayCount, 1);
    // The first line is dropped ('|' is no number); the other two load, tagged.
    ASSERT_EQ(gSim.calendar.entries.size(), 2u);
    // The file says 0x800010; loading adds the tag 0x1000000 on top. The tag stays out of the
    // day's flags, which are checked against kPlanHoliday alone below.
    EXPECT_EQ(gSim.calendar.entries[0].kind, 0x1800010u);
    EXPECT_EQ(gSim.calendar.today.date.day, 16);
    EXPECT_EQ(gSim.calendar.today.date.hour, 10);
    EXPECT_EQ(gSim.calendar.today.matches, std::vector<int32_t>{0});
    EXPECT_EQ(gSim.calendar.today.flags, kPlanHoliday);
    EXPECT_EQ(gSim.calendar.today.rokuyo, 1);  // lunar 2/7
    // Back to Sunday 13 March, then 15 days: Saturday 26 February.
    const SystemTime& s = gSim.calendar.days[0].date;
    EXPECT_EQ(s.month * 100 + s.day, 226);
    EXPECT_EQ(s.weekday, 6);
    // Index 1 is the weekly entry with weekday 6. Today, a Wednesday, does not match it.
    EXPECT_EQ(gSim.calendar.days[0].matches, std::vector<int32_t>{1});

    // TearDown frees the same calendar a second time, so CALfree has to cope with one that is
    // already empty.
    EXPECT_EQ(CALfree(gSim.calendar), 1);
    EXPECT_EQ(gSim.calendar.valid, 0);
    EXPECT_EQ(gSim.calendar.dayCount, 0);
    EXPECT_TRUE(gSim.calendar.entries.empty());
    EXPECT_TRUE(gSim.calendar.days.empty());
    EXPECT_TRUE(gSim.calendar.today.matches.empty());
}

TEST_F(CalendarInit, GivenDatesAreNormalisedAndNoPlanFileIsFine) {
    SystemTime start;
    start.year = 2005, start.month = 2, start.day = 29;
    SystemTime today;
    today.year = 2005, today.month = 13, today.day = 1;
    EXPECT_EQ(CALinit(gSim.calendar, &start, &today), 1);
    EXPECT_TRUE(gSim.calendar.entries.empty());
    // 29 February 2005 does not exist and becomes 1 March, a Tuesday; month 13 of 2005 becomes
    // January 2006. A given start is used as it is, without the step back to a Saturday that the
    // clock's date gets.
    EXPECT_EQ(gSim.calendar.days[0].date.month * 100 + gSim.calendar.days[0].date.day, 301);
    EXPECT_EQ(gSim.calendar.days[0].date.weekday, 2);
    EXPECT_EQ(gSim.calendar.today.date.year, 2006);
    EXPECT_EQ(gSim.calendar.today.flags, 0u);
    EXPECT_TRUE(gSim.calendar.days[0].matches.empty());
    // A second init starts afresh.
    EXPECT_EQ(CALinit(gSim.calendar, &start, &today), 1);
    // No CALfree came in between, so CALinit itself must drop the old window instead of adding to
    // it.
    EXPECT_EQ(gSim.calendar.days.size(), 1u);
}

}  // namespace
