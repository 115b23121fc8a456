// The day records of one whole year: every plan rule matched against 365 days and their
// neighbours, the rokuyo stepped through the lunar months. The plan file is the Japanese
// holiday plan of the tests (about 300 entries, most of them dated).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "simulation/cal_astro.h"
#include "simulation/calendar.h"

namespace {

CalendarState planState() {
    CalendarState st;
    const auto file =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/simulation/data/holidays_jp.plan";
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CALparsePlans(st, bytes, kPlanFromGameFile);
    return st;
}

void BM_YearOfDayRecords(benchmark::State& state) {
    CalendarState st = planState();
    if (st.entries.empty()) state.SkipWithError("the holiday plan file did not load");
    st.dayCount = 365;
    st.days.assign(365, DayRecord{});
    st.days[0].date.year = 2005, st.days[0].date.month = 1, st.days[0].date.day = 1;
    CALnormalize(&st.days[0].date);
    st.today.date = st.days[0].date;
    for (auto _ : state) {
        CALbuildDays(st, 0);
        benchmark::DoNotOptimize(st.days.back().flags);
    }
    state.counters["entries"] = double(st.entries.size());
    state.counters["days/s"] = benchmark::Counter(double(state.iterations()) * 365, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YearOfDayRecords)->Unit(benchmark::kMillisecond);

// One lunisolar date: the cost behind each lunar month of the window.
void BM_LunarDate(benchmark::State& state) {
    double v = 2453371.0;  // 1 January 2005
    for (auto _ : state) {
        LunarDate l;
        CALlunarDate(v, &l);
        benchmark::DoNotOptimize(l.rokuyo);
        v += 1;
    }
}
BENCHMARK(BM_LunarDate)->Unit(benchmark::kMicrosecond);

}  // namespace
