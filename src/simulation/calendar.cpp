// Day records: which plan entries match a day, in what order, and the day's flags, off-day
// mark and rokuyo; today's record and the window of days.
#include "simulation/calendar.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "simulation/cal_astro.h"
#include "simulation/cal_clock.h"
#include "simulation/sim_state.h"


const std::array<const char*, 6> gRokuyoNames = {
    "\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
    "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB",
};
const std::array<const char*, 7> gWeekdayNames = {
    "\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93\x79",
};

namespace {

constexpr uint32_t kHolidayOrMarked = 0xE00000;  // 0x200000 | 0x400000 | 0x800000
constexpr uint32_t kMarks = 0x600000;            // 0x200000 | 0x400000
constexpr int64_t kDayMs = 86400000;

// Counts from 0 by date, not by calendar row: days 1-7 give 0 and day 15 gives 2.
int32_t weekOfMonth(int32_t day) { return (day - 1) / 7; }

int64_t timeKey(const PlanEntry& e) {
    const int64_t key =
        ((int64_t(int16_t(e.date.hour)) * 60 + int16_t(e.date.minute)) * 60 + int16_t(e.date.second)) * 1000 +
        int16_t(e.date.millisecond);
    // An entry for the previous day sorts ahead of the day's own: 23:00 becomes -3600000, before
    // midnight's 0.
    return (e.kind & kPlanPreviousDay) ? key - kDayMs : key;
}

// Every bit asked for must be set. A missing neighbour counts as having none, so callers may pass
// null at the end of a run.
bool has(const DayRecord* d, uint32_t bits) { return d && (d->flags & bits) == bits; }

}  // namespace

bool CALruleMatches(const PlanEntry& entry, const SystemTime& day, const DayRecord* prev, const DayRecord* next,
                    uint32_t gathered) {
    const SystemTime& e = entry.date;
    const uint32_t kind = entry.kind & kPlanKindMask;
    auto distance = [&] { return std::abs(int64_t(CALdayNumber(e)) - CALdayNumber(day)); };
    const bool sameWeekday = e.weekday == day.weekday;
    const bool sameWeekOfMonth = weekOfMonth(e.day) == weekOfMonth(day.day);

    // Kind 49 means every 2 weeks and 63 every 16, counted from the entry's own date in both
    // directions.
    if (kind > kRuleWeekly && kind < kRuleDaily) return sameWeekday && distance() % (7 * int64_t(kind - 47)) == 0;
    if (kind > kRuleDaily && kind < kRuleSubstitute) return distance() % int64_t(kind - 63) == 0;
    switch (kind) {
        case kRuleDate: return e.year == day.year && e.month == day.month && e.day == day.day;
        case kRuleYearly: return e.month == day.month && e.day == day.day;
        case kRuleYearlyWeekday: return e.month == day.month && sameWeekOfMonth && sameWeekday;
        case kRuleMonthly: return e.day == day.day;
        // Compares the days left in each month: an entry on 30 January has one left, so it matches
        // 27 February in a common year.
        case kRuleMonthlyFromEnd: return CALdaysInMonth(e) - e.day == CALdaysInMonth(day) - day.day;
        case kRuleMonthlyWeekday: return sameWeekOfMonth && sameWeekday;
        case kRuleWeekly: return sameWeekday;
        case kRuleDaily: return true;
        // Depends on table order: gathered holds only the flags of entries already matched, so
        // this entry must stand after those it gives way to.
        case kRuleSubstitute: return has(prev, kPlanHoliday | 0x400000) && (gathered & kHolidayOrMarked) == 0;
        case kRuleVernalEquinox:
            // The date window is tested first, so the solar series is worked out for at most seven
            // days of a year.
            return day.month == 3 && day.day >= 18 && day.day <= 24 && CALsunCrossesOnDay(CALdateToJd(day), 0) != 0;
        case kRuleAutumnalEquinox:
            return day.month == 9 && day.day >= 20 && day.day <= 26 && CALsunCrossesOnDay(CALdateToJd(day), 180) != 0;
        case kRuleBetweenHolidays:
            // Needs the next day's flags as well, which is why CALbuildDays matches its days
            // twice. The has() calls also guard the pointers used after them.
            return has(prev, kPlanHoliday) && has(next, kPlanHoliday) && (prev->flags & kMarks) == 0 &&
                   (next->flags & kMarks) == 0 && (gathered & kHolidayOrMarked) == 0;
        default: return false;
    }
}

int32_t CALclearDay(DayRecord& day) {
    // Swapping with an empty vector gives the memory back, which clear() need not do. The date and
    // rokuyo stay as they are.
    std::vector<int32_t>().swap(day.matches);
    day.flags = 0;
    day.offDay = 0;
    return 1;
}

int32_t CALmatchDay(DayRecord& day, const CalendarState& state, const DayRecord* prev, const DayRecord* next) {
    CALclearDay(day);
    bool listOk = true;
    for (size_t i = 0; i < state.entries.size(); ++i) {
        const PlanEntry& e = state.entries[i];
        if (!CALruleMatches(e, day.date, prev, next, day.flags)) continue;
        // Set before the index is stored, so the flags are complete even if the list runs out of
        // memory.
        day.flags |= e.kind & kPlanDayFlagMask;
        if (!listOk) continue;
        try {
            day.matches.push_back(int32_t(i));
        } catch (const std::bad_alloc&) {
            listOk = false;
        }
    }
    if (!listOk) {
        std::vector<int32_t>().swap(day.matches);
        return 0;
    }
    // The sort is stable, so entries with equal times stay in table order.
    std::stable_sort(day.matches.begin(), day.matches.end(), [&](int32_t a, int32_t b) {
        return timeKey(state.entries[size_t(a)]) < timeKey(state.entries[size_t(b)]);
    });
    for (int32_t i : day.matches) {
        const uint32_t k = state.entries[size_t(i)].kind;
        // The not-off-day bit cancels only its own entry; another matching entry can still make
        // the day off.
        if ((k & kPlanOffDay) && !(k & kPlanNotOffDay)) day.offDay = 1;
    }
    return 1;
}

namespace {

// Matches consecutive records in order, each with its neighbours in the array as they
// stand (so a record's next day is still empty when it is matched).
void matchRun(std::vector<DayRecord>& run, const CalendarState& state) {
    for (size_t i = 0; i < run.size(); ++i) {
        const DayRecord* prev = i > 0 ? &run[i - 1] : nullptr;
        const DayRecord* next = i + 1 < run.size() ? &run[i + 1] : nullptr;
        CALmatchDay(run[i], state, prev, next);
    }
}

std::vector<DayRecord> runFrom(SystemTime first, size_t count) {
    std::vector<DayRecord> run(count);
    // The weekday is carried along by CALaddDays, so it is right only if the first date's weekday
    // was.
    for (DayRecord& d : run) {
        d.date = first;
        CALaddDays(&first, 1);
    }
    return run;
}

}  // namespace

int32_t CALbuildDays(CalendarState& state, int32_t offset) {
    if (state.days.empty()) return 0;
    const size_t count = size_t(state.dayCount > 0 ? state.dayCount : 0);
    try {
        SystemTime start = state.days[0].date;
        CALaddDays(&start, offset);
        SystemTime before = start;
        CALaddDays(&before, -1);
        // One extra day on each side gives the first and last days of the window neighbours:
        // work[j + 1] is the day of days[j]. Both runs are allocated before the state is changed,
        // so a failure here leaves the old window in place.
        std::vector<DayRecord> work = runFrom(before, count + 2);
        SystemTime todayBefore = state.today.date;
        CALaddDays(&todayBefore, -1);
        std::vector<DayRecord> around = runFrom(todayBefore, 3);

        for (DayRecord& d : state.days) CALclearDay(d);
        state.days.resize(count);
        matchRun(work, state);
        for (size_t j = 0; j < count; ++j) {
            state.days[j].date = work[j + 1].date;
            // Second pass, now with the flags of both neighbours known. With a plain day between
            // two holidays, the first pass still saw an empty next day; this one can match the
            // between-holidays rule.
            CALmatchDay(state.days[j], state, &work[j], &work[j + 2]);
        }

        // The rokuyo steps with the days of a lunar month and is worked out afresh at each
        // month's end (or where the month's length is not known).
        gSim.lunarDate.day = 0;
        // Day 0 against length -1 forces a computation on the first day. After that a 30-day month
        // is recomputed when the day reaches 31, and a length of 0 recomputes on each day.
        gSim.lunarDate.monthLength = -1;
        for (DayRecord& d : state.days) {
            if (gSim.lunarDate.day > gSim.lunarDate.monthLength) CALlunarDate(CALdateToJd(d.date), &gSim.lunarDate);
            d.rokuyo = gSim.lunarDate.rokuyo;
            gSim.lunarDate.day += 1;
            gSim.lunarDate.rokuyo = (gSim.lunarDate.rokuyo + 1) % 6;
        }

        CALclearDay(state.today);
        matchRun(around, state);
        CALmatchDay(state.today, state, &around[0], &around[2]);
        // Done last, so the shared lunar date is left describing today and not the end of the
        // window.
        CALlunarDate(CALdateToJd(state.today.date), &gSim.lunarDate);
        state.today.rokuyo = gSim.lunarDate.rokuyo;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int32_t CALinit(CalendarState& state, const SystemTime* start, const SystemTime* today) {
    CALfree(state);
    state.dayCount = 1;
    state.days.assign(1, DayRecord{});
    // The plans must be loaded before CALbuildDays matches them, and after CALfree, which drops
    // the old ones.
    CALloadPlans(state, "AS_PlanS", kPlanFromGameFile);

    SystemTime now = today ? *today : CALlocalTime();
    CALnormalize(&now);
    state.today.date = now;
    CALlunarDate(CALdateToJd(now), &gSim.lunarDate);
    state.today.rokuyo = gSim.lunarDate.rokuyo;

    SystemTime first;
    if (start) {
        first = *start;
        CALnormalize(&first);
    } else {
        // Without a given start the window is placed from today: back to Sunday, then 15 days
        // more. From a Wednesday that is 3 + 15 = 18 days back.
        first = now;
        while (first.weekday % 7 != 0) CALaddDays(&first, -1);
        CALaddDays(&first, -15);
    }
    state.days[0].date = first;
    CALbuildDays(state, 0);
    state.valid = 1;
    return 1;
}

int32_t CALfree(CalendarState& state) {
    for (DayRecord& d : state.days) CALclearDay(d);
    std::vector<DayRecord>().swap(state.days);
    // With no days left and valid at 0, the calendar has to go through CALinit before it can be
    // used again.
    state.dayCount = 0;
    CALclearDay(state.today);
    CALfreePlans(state);
    state.valid = 0;
    return 1;
}
