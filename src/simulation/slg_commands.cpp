// "SLGPrmCtrl": the action table's fields, the register tables, the availability checks,
// rolls and outcomes, for scripts.
#include <algorithm>
#include <cstring>

#include "script/args.h"
#include "simulation/sim_vars.h"
#include "simulation/slg_action.h"
#include "simulation/sim_state.h"

namespace {

int32_t arg(ArgCursor& c, int32_t preset = 0) { return SCRargInt(c, preset); }

// Id and kind together identify a record; forSet adds one only after this finds none, which keeps
// the pair unique.
int32_t findRecord(int32_t id, int32_t kind) {
    for (int32_t i = 0; i < gSim.slg.count; ++i)
        if (gSim.slg.actions[size_t(i)].id == id && gSim.slg.actions[size_t(i)].kind == kind) return i;
    return -1;
}

// The record a set addresses, created at the end when it has an id and none has it yet.
SlgAction* forSet(int32_t id, int32_t kind) {
    if (kind < 0 || id < 0) return nullptr;
    if (id == 0) return gSim.slg.count > 0 ? &gSim.slg.actions[0] : nullptr;
    const int32_t i = findRecord(id, kind);
    if (i >= 0) return &gSim.slg.actions[size_t(i)];
    if (gSim.slg.count >= kSlgActionMax) return nullptr;
    SlgAction& r = gSim.slg.actions[size_t(gSim.slg.count++)];
    // Sub 0 only resets the count, so this place may still hold an older record's bytes.
    std::memset(&r, 0, sizeof r);
    r.id = id, r.kind = kind;
    return &r;
}

// For a read, an id of 0 or less makes the kind the record index.
int32_t indexForRead(int32_t id, int32_t kind) {
    if (kind < 0) return -1;
    const int32_t i = id > 0 ? findRecord(id, kind) : kind;
    return i < gSim.slg.count ? i : -1;
}

template <size_t N>
void readInts(ArgCursor& c, int32_t (&out)[N], size_t from = 0, size_t count = N) {
    // Each present value is the preset, so an argument left out keeps its field. The from and
    // count pair lets two commands share an array of 16.
    for (size_t i = from; i < from + count && i < N; ++i) out[i] = arg(c, out[i]);
}

template <size_t N>
void readText(ArgCursor& c, char (&out)[N]) {
    if (!SCRhasArg(c)) return;
    char buf[N] = {};
    SCRgetStr(c, buf);
    // The whole zeroed buffer is copied, so no tail of a longer old text stays behind.
    std::memcpy(out, buf, N);
}

int32_t setFields(int32_t sub, ArgCursor& c) {
    // Separate declarators are evaluated left to right, which keeps the script's argument order;
    // calls of arg inside one function call would have no fixed order. The record is created even
    // when no field follows.
    const int32_t id = arg(c, -1), kind = arg(c, -1);
    SlgAction* r = forSet(id, kind);
    if (!r) return 0;
    switch (sub) {
        case 16: readText(c, r->name); break;
        case 17: readText(c, r->text1); break;
        case 18: readText(c, r->text2); break;
        case 146: readText(c, r->text3); break;
        case 19: {
            int32_t* f[7] = {&r->requirementMask, &r->flags,   &r->stateMask, &r->excludedMask,
                             &r->slotMask,        &r->rowCode, &r->place};
            for (int32_t* x : f) *x = arg(c, *x);
            break;
        }
        case 20: readInts(c, r->attributes); break;
        case 21: readInts(c, r->prerequisites); break;
        case 22: readInts(c, r->requiredItems); break;
        case 23: {
            // Unlike the other numeric fields, a date part left out becomes 0 instead of keeping
            // its value, since the record holds only the day number.
            const int32_t y1 = arg(c), m1 = arg(c), d1 = arg(c), y2 = arg(c), m2 = arg(c), d2 = arg(c);
            r->firstDay = SLGactionDay(y1, m1, d1);
            r->endDay = SLGactionDay(y2, m2, d2);
            break;
        }
        case 24: readInts(c, r->statWeights); break;
        case 25: {
            int32_t* f[4] = {&r->minSum, &r->valueAtMin, &r->maxSum, &r->valueAtMax};
            for (int32_t* x : f) *x = arg(c, *x);
            break;
        }
        case 26: readInts(c, r->lowerLimits, 0, 8); break;
        case 27: readInts(c, r->lowerLimits, 8, 8); break;
        case 28: readInts(c, r->upperLimits, 0, 8); break;
        case 29: readInts(c, r->upperLimits, 8, 8); break;
        case 30: readInts(c, r->changes, 0, 8); break;
        case 31: readInts(c, r->changes, 8, 8); break;
        default: return 0;
    }
    return 1;
}

void putInts(int32_t dest, const int32_t* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) SLGsetVar(dest, i, v[i]);
}

int32_t readFields(int32_t sub, ArgCursor& c) {
    const int32_t dest = arg(c, -1), id = arg(c, -1), kind = arg(c, -1);
    const int32_t n = indexForRead(id, kind);
    if (dest < 0 || n < 0) return 0;
    const SlgAction& r = gSim.slg.actions[size_t(n)];
    switch (sub) {
        case 32:
            // A variable holds four bytes, hence the size divided by 4. strnlen stops at the
            // field's end when the text fills it without a closing 0.
            SCRstoreText(dest, int32_t(sizeof r.name / 4), std::string_view(r.name, strnlen(r.name, sizeof r.name)));
            break;
        case 33:
            SCRstoreText(dest, int32_t(sizeof r.text1 / 4),
                         std::string_view(r.text1, strnlen(r.text1, sizeof r.text1)));
            break;
        case 34:
            SCRstoreText(dest, int32_t(sizeof r.text2 / 4),
                         std::string_view(r.text2, strnlen(r.text2, sizeof r.text2)));
            break;
        case 162:
            SCRstoreText(dest, int32_t(sizeof r.text3 / 4),
                         std::string_view(r.text3, strnlen(r.text3, sizeof r.text3)));
            break;
        case 35: {
            const int32_t v[9] = {r.id,           r.kind,     r.requirementMask, r.flags, r.stateMask,
                                  r.excludedMask, r.slotMask, r.rowCode,         r.place};
            putInts(dest, v, 9);
            break;
        }
        case 36: putInts(dest, r.attributes, 8); break;
        case 37: putInts(dest, r.prerequisites, 8); break;
        case 38: putInts(dest, r.requiredItems, 8); break;
        case 39: {
            // Undoes SLGactionDay: day 425 gives 425 / 360 = 1, 14 % 12 = 2 and 425 % 30 = 5, so
            // year 1, month 2, day 5.
            const int32_t v[6] = {r.firstDay / 360, (r.firstDay / 30) % 12, r.firstDay % 30,
                                  r.endDay / 360,   (r.endDay / 30) % 12,   r.endDay % 30};
            putInts(dest, v, 6);
            break;
        }
        case 40: putInts(dest, r.statWeights, 8); break;
        case 41: {
            const int32_t v[4] = {r.minSum, r.valueAtMin, r.maxSum, r.valueAtMax};
            putInts(dest, v, 4);
            break;
        }
        case 42: putInts(dest, r.lowerLimits, 8); break;
        case 43: putInts(dest, r.lowerLimits + 8, 8); break;
        case 44: putInts(dest, r.upperLimits, 8); break;
        case 45: putInts(dest, r.upperLimits + 8, 8); break;
        case 46: putInts(dest, r.changes, 8); break;
        case 47: putInts(dest, r.changes + 8, 8); break;
        default: return 0;
    }
    return 1;
}

// The check replaces g with the row it settled on, and the roll must get that one. The roll is
// made even when the check fails; the availability word goes into the result's word 1 and back to
// the script.
int32_t checkAndRoll(int32_t r, int32_t n, int32_t s, int32_t g, int32_t roll) {
    const uint32_t e = SLGcheckAction(n, s, &g);
    SLGrollAction(r, n, g, e, roll);
    return int32_t(e);
}

// A failed findRecord can be passed straight in: -1 counts as not done. Record 40 is bit 8 of the
// second word.
bool doneBit(int32_t n) {
    const int32_t a2 = gSim.slg.regA[2];
    // A record outside the table is never done, whatever the bitset holds there.
    return a2 > 0 && n >= 0 && n < gSim.slg.count && ((uint32_t(SLGgetVar(a2, n / 32)) >> (n % 32)) & 1);
}

// Looks for the record whose position among the eligible ones equals the variable named by
// register 5, or 0 without it. Bits in mask name the reasons that bar a record; a mask of 0 bars
// none.
int32_t rollEligible(int32_t r, int32_t s, int32_t g0, uint32_t mask, int32_t roll) {
    const int32_t a3 = gSim.slg.regA[3], a5 = gSim.slg.regA[5];
    const int32_t wanted = a5 > 0 ? SLGgetVar(a5) : 0;
    int32_t m = 0;
    for (int32_t j = 0; j < gSim.slg.count; ++j) {
        // Reset for each record, because the check overwrites it with the row of the record it
        // tested.
        int32_t g = g0;
        const uint32_t e = SLGcheckAction(j, s, &g);
        if (e & mask) continue;
        const bool fresh = a3 <= 0 || !((uint32_t(SLGgetVar(a3, j / 32)) >> (j % 32)) & 1);
        if (fresh && m == wanted) {
            SLGrollAction(r, j, g, e, roll);
            return 1;
        }
        ++m;
    }
    return 0;
}

// Returns how many records match, even beyond max, so a negative dest gives a pure count.
int32_t listAvailable(int32_t dest, int32_t max, int32_t s, int32_t g0, uint32_t mask) {
    int32_t n = 0;
    for (int32_t j = 0; j < gSim.slg.count; ++j) {
        int32_t g = g0;
        if (SLGcheckAction(j, s, &g) & mask) continue;
        if (n < max && dest >= 0) SLGsetVar(dest, n, j);  // a negative destination names no variable
        ++n;
    }
    // Past the end of the variables nothing can be filled.
    const int64_t room = dest >= 0 ? int64_t(kVarCount) - dest : 0;
    // With max 5 and three matches, places 3 and 4 get -1, so a script can find the end of the
    // list.
    for (int64_t i = n; i < std::min<int64_t>(max, room); ++i) SLGsetVar(dest, i, -1);
    return n;
}

// Answers what the schedule would cost with one slot replaced: place slot is taken as the given
// record, the others come from the variables. A negative pos sums places 0-5, otherwise one place
// is priced.
int32_t scheduleCost(int32_t pos, int32_t slot, int32_t id, int32_t kind) {
    // An id below 1 makes kind the record index. An unknown record ends up as -1 and costs 0.
    const int32_t x = id >= 1 ? findRecord(id, kind) : kind;
    const int32_t a6 = gSim.slg.regA[6];
    auto cost = [&](int32_t p) -> int64_t {
        const int32_t n = p == slot ? x : (a6 > 0 ? SLGgetVar(a6, p) : 0);
        if (n < 0 || n >= gSim.slg.count) return 0;
        const int64_t c = gSim.slg.actions[size_t(n)].changes[15];
        // A change of -30 gives -300, the same factor of ten SLGapplyOutcome uses; gains are left
        // out, so the total is 0 or less.
        return c < 0 ? 10 * c : 0;
    };
    int64_t total = 0;
    if (pos < 0) {
        for (int32_t p = 0; p < 6; ++p) total += cost(p);
    } else {
        total = cost(pos);
    }
    // Six extreme changes times ten exceed 32 bits.
    return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void readRegisters(ArgCursor& c, std::array<int32_t, 8>& table) {
    // An argument left out becomes -1, which the readers take as no variable.
    for (int32_t& r : table) r = arg(c, -1);
}

}  // namespace

void CmdSLGPrmCtrl(ArgCursor& c) {
    const int32_t sub = arg(c, -1);
    int32_t result = -1;
    switch (sub) {
        case 0: gSim.slg.count = 0, result = 1; break;
        case 1: readRegisters(c, gSim.slg.regA), result = 1; break;
        case 2: readRegisters(c, gSim.slg.regB), result = 1; break;
        case 3: {
            const int32_t row = arg(c, -1);
            // The row test comes after reading, so a bad row still uses up its eight arguments and
            // changes no table.
            std::array<int32_t, 8> t;
            readRegisters(c, t);
            result = row >= 0 && row < 8 ? (gSim.slg.regC[size_t(row)] = t, 1) : 0;
            break;
        }
        case 48: {
            const int32_t r = arg(c, -1), n = arg(c, -1), s = arg(c), g = arg(c), roll = arg(c);
            result = checkAndRoll(r, n, s, g, roll);
            break;
        }
        case 49: {
            const int32_t r = arg(c, -1), id = arg(c), kind = arg(c, -1), s = arg(c), g = arg(c), roll = arg(c);
            const int32_t n = findRecord(id, kind);
            result = n >= 0 ? checkAndRoll(r, n, s, g, roll) : int32_t(0x82000000u);
            break;
        }
        case 50: result = doneBit(arg(c, -1)) ? 1 : 0; break;
        case 51: {
            const int32_t id = arg(c), kind = arg(c, -1);
            result = doneBit(findRecord(id, kind)) ? 1 : 0;
            break;
        }
        case 64: {
            const int32_t r = arg(c, -1), s = arg(c), g = arg(c), mask = arg(c), roll = arg(c);
            result = rollEligible(r, s, g, uint32_t(mask), roll);
            break;
        }
        case 65: {
            const int32_t dest = arg(c, -1), max = arg(c), s = arg(c), g = arg(c), mask = arg(c);
            result = listAvailable(dest, max, s, g, uint32_t(mask));
            break;
        }
        case 66: {
            const int32_t pos = arg(c, -1), slot = arg(c, -1), id = arg(c), kind = arg(c, -1);
            result = scheduleCost(pos, slot, id, kind);
            break;
        }
        case 80: {
            const int32_t r = arg(c, -1), flags = arg(c);
            SLGapplyOutcome(r, uint32_t(flags));
            result = -1;
            break;
        }
        default:
            // An unknown sub leaves -1, while a known set or read that finds no record gives 0.
            if ((sub >= 16 && sub <= 31) || sub == 146) result = setFields(sub, c);
            else if ((sub >= 32 && sub <= 47) || sub == 162) result = readFields(sub, c);
            break;
    }
    // Register 0 is looked up after the switch, so sub 1 already reports through the register it
    // has just set.
    if (gSim.slg.regA[0] > 0) SLGsetVar(gSim.slg.regA[0], result);
}
