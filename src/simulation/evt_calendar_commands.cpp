// EvtCtrl's door to the calendar: the reset that starts it, moving and setting its dates,
// and reading back each date's fields, flags, names and distance.
#include <cstring>

#include "script/args.h"
#include "simulation/calendar.h"
#include "simulation/evt_sched.h"
#include "simulation/sim_vars.h"
#include "simulation/sim_state.h"

namespace {

constexpr uint32_t kFieldYear = 0x1, kFieldMonth = 0x2, kFieldDay = 0x4, kFieldWeekday = 0x8;
constexpr uint32_t kFieldHour = 0x10, kFieldMinute = 0x20, kFieldSecond = 0x40, kFieldMs = 0x80;
constexpr uint32_t kFieldRokuyo = 0x100, kFieldFlags = 0x200, kFieldWeekdayName = 0x400;
// The top bit is no field: it selects the first day of the window in place of today.
constexpr uint32_t kFieldRokuyoName = 0x800, kFieldDistance = 0x2000, kFieldWindow = 0x80000000u;

SystemTime dateOf(int32_t year, int32_t month, int32_t day) {
    SystemTime t;
    t.year = uint16_t(year), t.month = uint16_t(month), t.day = uint16_t(day);
    return t;
}

void reset() {
    gSim.evtPlaces = {};
    gSim.evtPlaceCount = 0;
    gSim.evtActors = {};
    gSim.evtActorCount = 0;
    gSim.evtDefs = {};
    gSim.evtDefCount = 0;
    gSim.planBaseFolder.fill(0);
    gSim.planFolder.fill(0);
    std::strcpy(gSim.planFolder.data(), "Dat");
    // Both dates are fixed, so the wall clock is not consulted. The window starts 16 days after
    // today, which makes the distance field -16 at first.
    const SystemTime today = dateOf(2005, 3, 15), window = dateOf(2005, 3, 31);
    CALinit(gSim.calendar, &window, &today);
}

// Must hold before target() is called, since that may return a reference to days[0].
bool calendarReady() { return gSim.calendar.valid != 0 && !gSim.calendar.days.empty(); }

DayRecord& target(uint32_t mask) { return (mask & kFieldWindow) ? gSim.calendar.days[0] : gSim.calendar.today; }

// Walks the variables from the base on, stopping at the end of the table.
struct VarWalk {
    int32_t next;
    bool more() const { return SLGvarInside(next); }
};

void input(int32_t base, uint32_t mask, SystemTime& t) {
    if (base < 0) return;
    VarWalk w{base};
    const std::pair<uint32_t, uint16_t*> fields[] = {
        {kFieldYear, &t.year},     {kFieldMonth, &t.month},   {kFieldDay, &t.day},        {kFieldHour, &t.hour},
        {kFieldMinute, &t.minute}, {kFieldSecond, &t.second}, {kFieldMs, &t.millisecond},
    };
    // Variables are packed: only a field whose bit is set uses one, so year and day alone sit at
    // base and base + 1. The weekday is not read and takes no place here, while output gives it
    // one, so hour can land in a different variable there.
    for (const auto& [bit, field] : fields) {
        if (!(mask & bit)) continue;
        if (!w.more()) return;
        *field = uint16_t(SLGgetVar(w.next++));
    }
}

void output(int32_t base, uint32_t mask, const DayRecord& d) {
    if (base < 0) return;
    VarWalk w{base};
    const SystemTime& t = d.date;
    const std::pair<uint32_t, int32_t> words[] = {
        {kFieldYear, t.year},     {kFieldMonth, t.month},          {kFieldDay, t.day},       {kFieldWeekday, t.weekday},
        {kFieldHour, t.hour},     {kFieldMinute, t.minute},        {kFieldSecond, t.second}, {kFieldMs, t.millisecond},
        {kFieldRokuyo, d.rokuyo}, {kFieldFlags, int32_t(d.flags)},
    };
    for (const auto& [bit, value] : words) {
        if (!(mask & bit)) continue;
        // At the end of the table the rest is dropped; what was already written stays.
        if (!w.more()) return;
        SLGsetVar(w.next++, value);
    }
    if (mask & kFieldWeekdayName) {
        if (!w.more()) return;
        // One variable holds three bytes of text and the terminator, enough for a single
        // double-byte character.
        SCRstoreText(w.next++, 1, t.weekday < gWeekdayNames.size() ? gWeekdayNames[t.weekday] : "");
    }
    if (mask & kFieldRokuyoName) {
        if (!w.more()) return;
        const bool known = d.rokuyo >= 0 && size_t(d.rokuyo) < gRokuyoNames.size();
        // Two characters take four bytes plus the terminator, hence two variables. An index
        // outside the names stores an empty text.
        SCRstoreText(w.next, 2, known ? gRokuyoNames[size_t(d.rokuyo)] : "");
        w.next += 2;
    }
    if (mask & kFieldDistance) {
        if (!w.more()) return;
        // Today minus the start of the window, whichever of the two the mask selects.
        SLGsetVar(w.next++, CALdayNumber(gSim.calendar.today.date) - CALdayNumber(gSim.calendar.days[0].date));
    }
}

void dates(int32_t sub, ArgCursor& c) {
    const int32_t base = SCRargInt(c, -1);
    const uint32_t mask = uint32_t(SCRargInt(c, 0));
    int32_t windowDays = 0, todayDays = 0, todayMinutes = 0;
    if (sub == 64) windowDays = SCRargInt(c, 0), todayDays = SCRargInt(c, 0), todayMinutes = SCRargInt(c, 0);
    // Before the reset and after the calendar is freed there are no dates to read or move.
    if (!calendarReady()) return;
    // 66 only reads. 65 sets fields and rebuilds; 64 also moves both dates before the rebuild.
    if (sub != 66) input(base, mask, target(mask).date);
    if (sub == 64) {
        SystemTime& first = gSim.calendar.days[0].date;
        // A negative result wraps in the unsigned field and CALnormalize reads it back as signed:
        // day 15 moved by -20 is stored as 65531 and taken as -5. The sum has to fit in 16 signed
        // bits.
        first.day = uint16_t(first.day + windowDays);
        CALnormalize(&first);
        SystemTime& today = gSim.calendar.today.date;
        today.day = uint16_t(today.day + todayDays);
        today.minute = uint16_t(today.minute + todayMinutes);
        CALnormalize(&today);
    }
    // Flags, matches and rokuyo are derived from the dates, so they are rebuilt before output
    // reads them.
    if (sub != 66) CALbuildDays(gSim.calendar, 0);
    // The rebuild resizes the window, so its first day is checked for again.
    if (!calendarReady()) return;
    output(base, mask, target(mask));
}

}  // namespace

void SLGevtCalendarSub(int32_t sub, ArgCursor& c) {
    switch (sub) {
        case 0: reset(); break;
        // From here on 64 to 66 do nothing until 0 starts the calendar again.
        case 31: CALfree(gSim.calendar); break;
        case 64:
        case 65:
        case 66: dates(sub, c); break;
        default: break;
    }
}
