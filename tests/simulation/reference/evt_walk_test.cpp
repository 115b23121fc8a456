// The runtime end to end: a game whose holiday plan is Dat\AS_PlanS walks today through ten
// whole years with EvtCtrl 64, reading each day back with EvtCtrl 66, against std::chrono,
// the published holiday list and the lunisolar months of the ephemeris.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reference_data.h"
#include "testkit/game_run.h"

namespace {

using namespace std::chrono;

constexpr int kDays = 3653;  // 2011-01-01 .. 2020-12-31
constexpr int kFirstRecord = 100;
constexpr int kNames = 4000;  // the weekday and rokuyo names of the first seven days

// One day a variable, packed by EvtCtrl 35: weekday | rokuyo << 4, the day flags' bits 20-23,
// and the day distance as 16 bits.
const char* kWalk = R"(:start
EvtCtrl 0
@1 = 2011
@2 = 1
@3 = 1
EvtCtrl 64, 1, 0x7, 0, 0, 0
@20 = 0
@21 = 100
@23 = 4000
:day
EvtCtrl 66, 10, 0x2308
@14 = @10 + @11 * 16
@15 = @12 / 0x100000
@16 = @13 / 256
EvtCtrl 35, @21, 14, 15, 13, 16
If @20 < 7 "names"
:named
@21 = @21 + 1
@20 = @20 + 1
EvtCtrl 64, -1, 0, 0, 1, 0
If @20 < 3653 "day"
Jump "done"
:names
EvtCtrl 66, @23, 0xC00
@23 = @23 + 3
Jump "named"
:done
@99 = 1
:idle
Wait 1
Jump "idle"
)";

std::string iso(year_month_day d) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return b;
}

// The text stored from variable var on, up to its NUL.
std::string varText(const std::vector<int32_t>& vars, int var) {
    std::string s;
    for (size_t i = size_t(var) * 4; i < vars.size() * 4; ++i) {
        const char c = char(uint32_t(vars[i / 4]) >> (8 * (i % 4)));
        if (!c) break;
        s += c;
    }
    return s;
}

TEST(EvtWalk, TenYearsDayByDay) {
    std::set<std::string> published;
    for (const std::string& s : reference::lines("holidays.txt")) published.insert(s.substr(0, 10));
    std::map<std::string, int> monthStarts;  // start -> month
    for (const std::string& s : reference::lines("lunar_months.txt")) {
        int month = 0, leap = 0;
        ASSERT_EQ(std::sscanf(s.c_str() + 10, "%d %d", &month, &leap), 2) << s;
        if (s.substr(0, 4) >= "2009" && s.substr(0, 4) <= "2021") monthStarts[s.substr(0, 10)] = month;
    }
    ASSERT_GT(monthStarts.size(), 100u);

    testkit::TempDir game;
    std::filesystem::create_directories(game / "Dat");
    std::filesystem::copy_file(std::filesystem::path(GSX_SIMULATION_TEST_DATA) / "holidays_jp.plan",
                               game / "Dat" / "AS_PlanS.CPD");
    testkit::writeFile(game / "_system.gks", kWalk);
    const auto r = testkit::play(game.path(), {.frames = 200, .timeoutSeconds = 300});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    auto var = [&](int i) { return uint32_t(r.vars[size_t(i)]); };
    ASSERT_EQ(var(99), 1u) << "the walk did not finish";
    EXPECT_EQ(var(20), uint32_t(kDays));

    // The differences the holiday reference test names, inside these years.
    const std::set<std::string> onlyTheList = {"2014-05-06", "2015-05-06", "2020-05-06"};
    // The new moon of 2017-02-26 within a minute of midnight: that month starts a day apart.
    const std::string irregularFrom = "2017-02-26", irregularTo = "2017-03-28";

    const sys_days window = sys_days{2005y / March / 31};
    sys_days day = sys_days{2011y / January / 1};
    int holidays = 0, rokuyoChecked = 0;
    std::string monthStart;
    int lunarMonth = 0;
    for (int i = 0; i < kDays; ++i, day += days{1}) {
        const std::string d = iso(year_month_day{day});
        auto it = monthStarts.upper_bound(d);
        ASSERT_NE(it, monthStarts.begin());
        --it;
        monthStart = it->first, lunarMonth = it->second;
        const uint32_t w = var(kFirstRecord + i);
        const int weekdayNo = int(w & 0xF), rokuyo = int((w >> 4) & 0xF);
        const uint32_t flags = ((w >> 8) & 0xFF) << 20;
        const int distance = int(int16_t(uint16_t(w >> 16)));
        EXPECT_EQ(weekdayNo, int(weekday{day}.c_encoding())) << d;
        EXPECT_EQ(distance, (day - window).count()) << d;
        const bool holiday = (flags & 0x800000) != 0;
        holidays += holiday;
        EXPECT_EQ(holiday, published.count(d) > 0 && !onlyTheList.count(d)) << d;
        // Lunar day from the month's start; 先勝 (0) on the first of the first month.
        const int lunarDay = int((day - sys_days{std::chrono::year_month_day{
                                            year{std::stoi(monthStart.substr(0, 4))},
                                            month{unsigned(std::stoi(monthStart.substr(5, 2)))},
                                            std::chrono::day{unsigned(std::stoi(monthStart.substr(8, 2)))}}})
                                     .count()) +
                             1;
        const int expected = (lunarMonth + lunarDay + 4) % 6;
        if (d >= irregularFrom && d <= irregularTo) continue;
        EXPECT_EQ(rokuyo, expected) << d << " lunar " << lunarMonth << "/" << lunarDay;
        ++rokuyoChecked;
    }
    EXPECT_GT(holidays, 150);
    EXPECT_GT(rokuyoChecked, kDays - 40);

    // The names of the first seven days, as CP932 text: 2011-01-01 was a Saturday.
    const char* weekdays[] = {"\x93\x79", "\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0"};
    const char* rokuyoNames[] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                                 "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(varText(r.vars, kNames + 3 * i), weekdays[i]) << i;
        EXPECT_EQ(varText(r.vars, kNames + 3 * i + 1), rokuyoNames[(var(kFirstRecord + i) >> 4) & 0xF]) << i;
    }
    std::printf("walked %d days: %d holidays, %d rokuyo checked\n", kDays, holidays, rokuyoChecked);
}

}  // namespace
