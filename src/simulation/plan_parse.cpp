// The plan-file parser: records of 14 fields; a bad field drops its record and the rest of
// its line, and parsing goes on with the next line.
#include <new>

#include "common/cp932.h"
#include "simulation/calendar.h"
#include "simulation/plan_file.h"

namespace {

// Fields 0 to 8 fill the kind, date and time, 9 to 11 the values, 12 the title and 13 the text.
constexpr int kFieldCount = 14;

// Stops on the line break or the end, not past it. A lead byte takes its second byte along, except
// just before the end: there a step of two would jump over the closing 0.
size_t skipLine(const PlanText& t, size_t pos) {
    while (t.at(pos) != 0 && t.at(pos) != '\r' && t.at(pos) != '\n')
        pos += (gsx::isLeadByte(t.at(pos)) && t.at(pos + 1) != 0) ? 2 : 1;
    return pos;
}

// Reads field `field` at pos into the working entry; npos when it is bad.
size_t readField(const PlanText& t, size_t pos, int field, PlanEntry& e) {
    if (field == 12) return CALreadTokenMax(t, pos, e.title.data(), e.title.size());
    if (field == 13) return CALreadToken(t, pos, e.text);  // may throw bad_alloc

    int32_t v = 0;
    const size_t end = CALreadInt(t, pos, v);
    if (end == std::string_view::npos) return end;
    // Year to weekday are range-checked below; hour to millisecond keep just the low 16 bits, so
    // 65537 becomes 1.
    const uint16_t low = uint16_t(uint32_t(v));
    switch (field) {
        case 0: e.kind = uint32_t(v); break;
        case 1:
            if (v < 1 || v > 9999) return std::string_view::npos;
            e.date.year = low;
            break;
        case 2:
            if (v < 1 || v > 12) return std::string_view::npos;
            e.date.month = low;
            break;
        case 3: {
            // The limit depends on the year and month stored by fields 1 and 2, so the day must
            // come after them.
            SystemTime probe = e.date;
            if (v < 1 || v > CALdaysInMonth(probe)) return std::string_view::npos;
            e.date.day = low;
            break;
        }
        case 4:
            if (v < 0 || v > 7) return std::string_view::npos;
            e.date.weekday = low;
            break;
        case 5: e.date.hour = low; break;
        case 6: e.date.minute = low; break;
        case 7: e.date.second = low; break;
        case 8: e.date.millisecond = low; break;
        default: e.values[size_t(field - 9)] = v; break;
    }
    return end;
}

}  // namespace

void CALparsePlans(CalendarState& state, std::span<const uint8_t> bytes, uint32_t tag) {
    const PlanText t{bytes};
    PlanEntry entry;
    int field = 0;
    size_t pos = CALskipBlanks(t, 0);
    while (t.at(pos) != 0) {
        size_t end;
        try {
            end = readField(t, pos, field, entry);
        } catch (const std::bad_alloc&) {
            end = std::string_view::npos;
        }
        // The half-filled entry is wiped too, or its values would show up in the next record.
        if (end == std::string_view::npos) {
            pos = CALskipBlanks(t, skipLine(t, pos));
            entry = PlanEntry{};
            field = 0;
            continue;
        }
        pos = CALskipBlanks(t, end);
        if (t.at(pos) == ',') pos = CALskipBlanks(t, pos + 1);
        // An entry is added only here, so a record cut short by the end of the text is lost.
        if (++field == kFieldCount) {
            entry.kind |= tag & 0x7FFFFFFFu;
            CALaddPlan(nullptr, state, entry);  // no memory: the entry is dropped
            entry = PlanEntry{};
            field = 0;
        }
    }
}

int32_t CALaddPlan(int32_t* index, CalendarState& state, const PlanEntry& entry) {
    try {
        PlanEntry copy = entry;
        // An entry without a text gets its title as text; the title must hold a closing 0.
        if (copy.text.empty() && copy.title[0] != 0) copy.text = copy.title.data();
        state.entries.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (index) *index = int32_t(state.entries.size() - 1);
    return 1;
}

int32_t CALfreePlans(CalendarState& state) {
    // clear() would keep the capacity; the swap hands the storage to a temporary that frees it at
    // once.
    std::vector<PlanEntry>().swap(state.entries);
    return 1;
}

int32_t CALclearPlans(CalendarState& state) { return CALfreePlans(state); }
