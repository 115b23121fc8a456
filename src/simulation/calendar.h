#pragma once
// The calendar: today's day record and a window of day records, each with the plan entries
// that match the day (in order of their time of day), the day flags they give, the off-day
// mark and the rokuyo.
#include <array>
#include <cstdint>
#include <vector>

#include "simulation/cal_date.h"
#include "simulation/plan_file.h"

// Rule kinds: the low byte of an entry's kind word.
enum PlanRuleKind : uint32_t {
    kRuleDate = 0,             // year, month and day
    kRuleYearly = 16,          // month and day
    kRuleYearlyWeekday = 18,   // month, week of the month and weekday
    kRuleMonthly = 32,         // day
    kRuleMonthlyFromEnd = 33,  // days before the end of the month
    kRuleMonthlyWeekday = 34,  // week of the month and weekday
    kRuleWeekly = 48,          // weekday; 49-63 every 2-16 weeks
    kRuleDaily = 64,           // 65-79 every 2-16 days
    kRuleSubstitute = 80,
    kRuleVernalEquinox = 81,
    kRuleAutumnalEquinox = 82,
    kRuleBetweenHolidays = 83,
};

struct DayRecord {
    SystemTime date;
    int32_t rokuyo = 0;
    uint32_t flags = 0;
    std::vector<int32_t> matches;  // plan-table indexes in day order
    int32_t offDay = 0;
};

struct CalendarState {
    int32_t valid = 0;
    std::vector<PlanEntry> entries;
    DayRecord today;
    int32_t dayCount = 0;
    std::vector<DayRecord> days;
};

// CP932 texts of the rokuyo (先勝 友引 先負 仏滅 大安 赤口) and of the weekdays (日 ... 土).
extern const std::array<const char*, 6> gRokuyoNames;
extern const std::array<const char*, 7> gWeekdayNames;

// Whether an entry's rule matches a day; `gathered` holds the flags of the entries before it.
bool CALruleMatches(const PlanEntry& entry, const SystemTime& day, const DayRecord* prev, const DayRecord* next,
                    uint32_t gathered);
int32_t CALmatchDay(DayRecord& day, const CalendarState& state, const DayRecord* prev, const DayRecord* next);
int32_t CALclearDay(DayRecord& day);
int32_t CALinit(CalendarState& state, const SystemTime* start, const SystemTime* today);
int32_t CALbuildDays(CalendarState& state, int32_t offset);
int32_t CALfree(CalendarState& state);
