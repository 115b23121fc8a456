// The plan-file parser over arbitrary bytes; every parsed entry must hold a valid date.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "simulation/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CalendarState st;
    CALparsePlans(st, std::span<const uint8_t>(data, size), kPlanFromGameFile);
    for (const PlanEntry& e : st.entries) {
        if (e.date.year < 1 || e.date.year > 9999 || e.date.month < 1 || e.date.month > 12 || e.date.day < 1 ||
            e.date.day > CALdaysInMonth(e.date) || e.date.weekday > 7 || !(e.kind & kPlanFromGameFile) ||
            std::memchr(e.title.data(), 0, e.title.size()) == nullptr)
            std::abort();
    }
    // The lexer on its own, from every start position of a short input.
    const PlanText t{std::span<const uint8_t>(data, size < 256 ? size : 256)};
    for (size_t pos = 0; pos < t.bytes.size(); ++pos) {
        std::string out;
        const size_t end = CALreadToken(t, pos, out);
        if (end < pos || end > t.bytes.size() || CALtokenSize(t, pos) != out.size() + 1) std::abort();
        char title[32];
        if (CALreadTokenMax(t, pos, title, sizeof title) != end || std::strlen(title) > 31) std::abort();
    }
    return 0;
}
