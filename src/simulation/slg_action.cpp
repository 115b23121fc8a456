// The availability test, the success roll and the outcome of a simulation action.
#include "simulation/slg_action.h"

#include <algorithm>
#include <cmath>

#include "platform/system/random.h"
#include "simulation/sim_vars.h"
#include "simulation/sim_state.h"


namespace {

// A register: the variable it names, or 0 when the base is 0 or less.
int32_t V(int32_t base, int64_t offset = 0) { return base > 0 ? SLGgetVar(base, offset) : 0; }
void setV(int32_t base, int64_t offset, int32_t value) {
    if (base > 0) SLGsetVar(base, offset, value);
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t& A(int i) { return gSim.slg.regA[size_t(i)]; }
int32_t& B(int i) { return gSim.slg.regB[size_t(i)]; }
// A row outside 0-7 gives register 0, which V and setV take as no variable; the entry is not
// checked and must be 0-7.
int32_t C(int32_t row, int entry) { return row >= 0 && row < 8 ? gSim.slg.regC[size_t(row)][size_t(entry)] : 0; }

const SlgAction* record(int32_t n) { return n >= 0 && n < gSim.slg.count ? &gSim.slg.actions[size_t(n)] : nullptr; }

// Bit i of the bitset whose first word is the variable at base.
bool bitOf(int32_t base, int64_t i) { return base > 0 && i >= 0 && ((uint32_t(V(base, i / 32)) >> (i % 32)) & 1); }
void setBit(int32_t base, int64_t i) {
    if (base > 0 && i >= 0) setV(base, i / 32, int32_t(uint32_t(V(base, i / 32)) | (1u << (i % 32))));
}

bool done(int32_t n) { return A(2) > 0 && bitOf(A(2), n); }
// Items count from 1, so item 1 is bit 0 and item 33 is bit 0 of the second word.
bool owned(int32_t item) { return item > 0 && bitOf(B(2), int64_t(item) - 1); }

int32_t firstWithId(int32_t id) {
    for (int32_t i = 0; i < gSim.slg.count; ++i)
        if (gSim.slg.actions[size_t(i)].id == id) return i;
    return -1;
}

// A list of eight: a positive first entry needs every entry (up to a 0); a negative one
// needs any one of them.
template <typename Has>
bool listMet(const int32_t (&list)[8], Has has) {
    // An empty list is met. With {5, 7, 0} both 5 and 7 are needed, with {-5, -7, 0} one is
    // enough. The sign is turned in 64 bits, because INT32_MIN has no positive 32-bit counterpart.
    if (list[0] == 0) return true;
    const bool all = list[0] > 0;
    for (int32_t x : list) {
        if (x == 0) break;
        const bool ok = has(all ? x : -int64_t(x));
        if (all && !ok) return false;
        if (!all && ok) return true;
    }
    return all;
}

int64_t today() {
    if (B(0) <= 0) return 0;
    return SLGactionDay(V(B(0)), V(B(0), 1), V(B(0), 2));
}

int32_t rowPlace(int32_t row) { return V(C(row, 0), 6); }
int32_t score(int32_t row) { return int32_t((uint32_t(V(C(row, 0), 9)) >> 4) & 0xFF); }
// Word 7 is -1 after an action without a sum range, so such a row counts as having no result.
bool resultPresent(int32_t row) { return V(C(row, 0), 2) != 0 && V(C(row, 0), 7) >= 0; }

int64_t weightedSum(const SlgAction& a, int32_t g) {
    const int32_t actor = C(g, 1);
    int64_t s = 0;
    for (int j = 0; j < 8; ++j) s += int64_t(V(actor, j)) * a.statWeights[j] / 10000;
    return s;
}

// The remaining fraction of a maximum, in 1/10,000.
int64_t fraction(int32_t actor, int32_t maxVar, int32_t curVar) {
    const int64_t m = V(actor, maxVar);
    if (m < 1) return 10000;
    return 10000 * (m - V(actor, curVar)) / m;
}

// The index order matches the changes in SLGapplyOutcome. Values 0-12 come from row 2 whatever g
// is; 13 and 14 come from row g.
int64_t testedValue(const SlgAction& a, int i, int32_t g) {
    const uint32_t flags = uint32_t(a.flags);
    if (i < 8) return V(C(2, 1), i);
    if (i == 8) return V(C(2, 2), (flags & kSlgCheckFifthWord) ? 4 : 0);
    if (i < 13) return V(C(2, 3), i - 9);
    const int32_t actor = C(g, 1);
    if (i == 13) return (flags & kSlgFracStrain1) ? fraction(actor, 1, 8) : V(actor, 8);
    if (i == 14) return (flags & kSlgFracStrain2) ? fraction(actor, 3, 9) : V(actor, 9);
    const int64_t money = V(B(1));
    if (!(flags & kSlgCountUnaffordable)) return money;
    int64_t n = 0;
    for (int k = 0; k < 32; ++k) {
        const int32_t entry = A(6) > 0 ? V(A(6), k) : 0;
        const SlgAction* r = record(entry);
        if (entry < 0 || !r) continue;
        const int64_t c = r->changes[15];
        if (c < 0 && money + 10 * c < 0) ++n;
    }
    return n;
}

bool placeRuleFails(const SlgAction& a) {
    const uint32_t flags = uint32_t(a.flags);
    const int32_t l = rowPlace(1), m = rowPlace(2);
    if (flags & kSlgSamePlace) return !(l > 0 && m > 0 && l == m) || (a.place > 0 && a.place != l);
    if (flags & kSlgPlaceOfRow2) return m <= 0 || l == m || (a.place > 0 && a.place != m);
    if (flags & kSlgPlaceOfRow1) return l <= 0 || l == m || (a.place > 0 && a.place != l);
    return false;
}

bool partnerRuleFails(const SlgAction& a) {
    const uint32_t flags = uint32_t(a.flags);
    if (flags & kSlgPartnerGood) return !resultPresent(2) || score(2) < 40;
    if (flags & kSlgPartnerPoor) return !resultPresent(2) || score(2) > 10;
    if (flags & kSlgOwnGood) return !resultPresent(1) || score(2) < 40;
    if (flags & kSlgOwnPoor) return !resultPresent(1) || score(2) > 10;
    return false;
}

// The code must be a single bit: 1 gives row 1, 4 gives row 3, 64 gives row 7. Zero or several
// bits give -1, which leaves the choice to the caller's row.
int32_t rowOf(int32_t code) {
    for (int32_t i = 0; i < 7; ++i)
        if (code == (1 << i)) return i + 1;
    return -1;
}

}  // namespace

// Months have 30 days here, so year 1, month 2, day 5 is 425, and day 31 equals day 1 of the next
// month. The 64-bit parameters keep 32-bit script values from overflowing before the cut.
int32_t SLGactionDay(int64_t year, int64_t month, int64_t day) {
    return int32_t(uint32_t(uint64_t((year * 12 + month) * 30 + day)));
}

// Collects each failed condition as a bit instead of stopping at the first. p carries the caller's
// row in and the row actually used out; SLGrollAction needs the latter.
uint32_t SLGcheckAction(int32_t n, int32_t s, int32_t* p) {
    const SlgAction* ap = record(n);
    if (!ap) return kSlgNotARecord;
    const SlgAction& a = *ap;
    const uint32_t flags = uint32_t(a.flags), state = uint32_t(V(A(1)));
    uint32_t w = 0;
    // One shared bit is enough, and a requirement mask of 0 can never pass.
    if ((uint32_t(a.requirementMask) & uint32_t(V(A(4)))) == 0) w |= kSlgNeedsRequirement;
    const uint32_t need = uint32_t(a.stateMask);
    if ((flags & kSlgAnyState) ? (need & state) == 0 : (need & ~state) != 0) w |= kSlgNeedsState;
    if (uint32_t(a.excludedMask) & state) w |= kSlgExcludedState;
    if (!(flags & kSlgRepeatable) && done(n)) w |= kSlgDone;
    // A slot outside 1-32 has no slot bit.
    if (p && *p > 0 && !(s >= 1 && s <= 32 && ((uint32_t(a.slotMask) >> (s - 1)) & 1))) w |= kSlgNoSlot;
    // The slot test above looks at the caller's row, so the record's own row may replace it only
    // now.
    int32_t g = rowOf(a.rowCode);
    if (g < 0) g = p && *p >= 0 && *p <= 7 ? *p : 0;
    if (p) *p = g;
    if (placeRuleFails(a)) w |= kSlgWrongPlace;
    auto isDone = [](int64_t id) {
        const int32_t i = id > 0 && id <= INT32_MAX ? firstWithId(int32_t(id)) : -1;
        return i >= 0 && done(i);
    };
    if (!listMet(a.prerequisites, isDone)) w |= kSlgPrerequisites;
    auto isOwned = [](int64_t item) { return item <= INT32_MAX && owned(int32_t(item)); };
    if (!listMet(a.requiredItems, isOwned)) w |= kSlgItems;
    const int64_t day = today();
    // The end day is outside the window: 425 to 430 covers 425-429, and two equal days leave no
    // valid day.
    if (day < a.firstDay || day >= a.endDay) w |= kSlgOutOfDate;
    if (partnerRuleFails(a)) w |= kSlgPartner;
    // A limit of 0 means no limit. Value 0 sets bit 15 and value 15 sets bit 30, which keeps bit
    // 31 free for the verdict.
    for (int i = 0; i < 16; ++i) {
        const int64_t v = testedValue(a, i, g);
        if ((a.lowerLimits[i] != 0 && v < a.lowerLimits[i]) || (a.upperLimits[i] != 0 && v > a.upperLimits[i]))
            w |= kSlgValueFirst << i;
    }
    if (a.minSum != a.maxSum) {
        const int64_t sum = weightedSum(a, g);
        if (sum < a.minSum || sum > a.maxSum) w |= kSlgSumOutside;
    }
    // kSlgInverted turns only bit 31: the reasons stay in the word, so a caller must test
    // kSlgUnavailable to learn the verdict.
    if (!(flags & kSlgInverted)) {
        if (w) w |= kSlgUnavailable;
    } else if (!w) {
        w |= kSlgUnavailable;
    }
    return w;
}

namespace {

// The strain rule: far below three quarters of the maximum costs, above it helps.
int64_t strain(int64_t maximum, int64_t current) {
    // With maximum 1000, a current value of 750 gives 0, 1000 gives 1500 and 0 gives -6000; the
    // cube keeps values near 750 almost neutral. A maximum of 0 would divide by 0.
    if (maximum == 0) return 0;
    const double t = 0.75 * double(maximum);
    double d;
    if (double(current) >= t) {
        const double x = (double(current) - t) / (0.25 * double(maximum));
        d = 1500.0 * x * x * x;
    } else {
        const double x = (t - double(current)) / t;
        d = -6000.0 * x * x * x;
    }
    return int64_t(std::clamp(std::trunc(d), -1e15, 1e15));
}

}  // namespace

// Writes words 0-6 of row r's result first, then the sum, the value and the packed roll in 7-9.
// The place rules and SLGapplyOutcome read these words back later, so their positions are fixed. A
// bad row or record writes nothing.
int32_t SLGrollAction(int32_t r, int32_t n, int32_t g, uint32_t e, int32_t roll) {
    const SlgAction* ap = record(n);
    if (r < 0 || r > 7 || !ap) return 0;
    const SlgAction& a = *ap;
    const int32_t res = C(r, 0);
    const int32_t head[7] = {
        n, int32_t(e), (uint32_t(a.flags) & kSlgIdUnsigned) ? a.id : int32_t(0u - uint32_t(a.id)), a.kind, a.flags,
        g, a.place};
    for (int i = 0; i < 7; ++i) setV(res, i, head[i]);
    if (a.minSum == a.maxSum) {
        for (int i = 7; i < 10; ++i) setV(res, i, -1);
        return 1;
    }
    const int64_t sum = weightedSum(a, g);
    setV(res, 7, clamp32(sum));
    // The product can pass 64 bits: the sum of eight weighted stats reaches 2^52.
    const __int128 span = (__int128(a.valueAtMax) - a.valueAtMin) * (sum - a.minSum) / (int64_t(a.maxSum) - a.minSum);
    int64_t v = int64_t(std::clamp<__int128>(a.minSum + span, -(__int128(1) << 62), __int128(1) << 62));
    if (g == 1 || g == 2) {
        const int32_t actor = C(g, 1);
        v += strain(V(actor, 1), V(actor, 8));
        if (g == 2) v += strain(V(C(2, 1), 3), V(C(2, 1), 9));
    }
    if (B(2) > 0 && g == 2) {
        const uint32_t items = uint32_t(V(B(2)));
        const int64_t day = today();
        const bool samePlace = rowPlace(1) == rowPlace(2);
        auto bonus = [&](bool when, int64_t amount) {
            if (!when) return;
            // The cap acts only when a bonus applies: 9500 plus 1000 with valueAtMax 10000 gives
            // 10000.
            v = std::min<int64_t>(v + amount, a.valueAtMax);
        };
        bonus((items & 0x10000) && (B(0) <= 0 || day < 360), 1000);
        bonus((items & 0x20000) && day >= 360, 1000);
        bonus((items & 0x40000) && !samePlace, 2500);
        bonus((items & 0x80000) && samePlace, 4000);
    }
    setV(res, 8, clamp32(v));
    if (!roll) return 1;
    static constexpr uint32_t kPoints[4] = {0, 1, 4, 5};
    uint32_t successes = 0, points = 0, codes = 0;
    for (uint32_t i = 0; i < 10; ++i) {
        uint32_t code;
        if (int64_t(SYSrandom(10000)) < v) {
            code = 2 + SYSrandom(2);
            ++successes;
        } else {
            code = SYSrandom(2);
        }
        points += kPoints[code];
        codes |= code << (2 * i);
    }
    // Ten successes fit in 4 bits and 50 points in 8; the two-bit codes fill bits 12-31. Seven
    // successes and 32 points give 519 before the codes.
    setV(res, 9, int32_t(successes | points << 4 | codes << 12));
    return 1;
}

namespace {

struct Target {
    int32_t base;
    int32_t offset;
    int64_t lo, hi;
    uint32_t protectBit;
};

}  // namespace

// Bits 0-15 of flags pick the changes, 16-19 the marks set at the end. Bit 31 uses the stored
// roll; without it full success is assumed, 10 successes and 50 points.
void SLGapplyOutcome(int32_t r, uint32_t flags) {
    if (r < 0 || r > 7) return;
    const int32_t res = C(r, 0);
    const int32_t n = V(res, 0), g = V(res, 5);
    const SlgAction* ap = record(n);
    if (!ap) return;
    const SlgAction& a = *ap;
    const uint32_t word9 = uint32_t(V(res, 9));
    const int64_t q = (flags & 0x80000000u) ? (word9 & 0xF) : 10;
    const int64_t sigma = (flags & 0x80000000u) ? ((word9 >> 4) & 0xFF) : 50;
    const bool joint = (a.attributes[2] & 3) != 0 && resultPresent(2);
    const uint32_t items = uint32_t(V(B(2)));
    const int32_t stats = C(2, 1);
    const int32_t actor = g >= 0 && g <= 7 ? C(g, 1) : 0;

    for (int i = 0; i < 16; ++i) {
        const int64_t c = a.changes[i];
        if (!((flags >> i) & 1) || c == 0) continue;
        if (i == 15 && (uint32_t(a.flags) & kSlgCountUnaffordable)) continue;
        Target t{};
        static constexpr uint32_t kProtect[8] = {0x100, 0x100, 0x200, 0x200, 0x400, 0x800, 0x200, 0x800};
        // The limits of values 13 and 14 are read anew on their own pass, so a change to those
        // maximums earlier in the loop counts.
        if (i < 8) t = {stats, i, 1, 10000, kProtect[i]};
        else if (i == 8) t = {C(2, 2), 0, 0, 10000, 0};
        else if (i < 13) t = {C(2, 3), i - 9, 0, 10000, 0};
        else if (i == 13) t = {actor, 8, 0, V(actor, 1), 0};
        else if (i == 14) t = {actor, 9, 0, V(actor, 3), 0};
        else t = {B(1), 0, 0, 999999, 0};

        int64_t d;
        // A loss starts as ten times the change, whatever the roll. A gain of 40 with 7 successes
        // gives 280 for values 8 and 15, 340 when joint with a score of 10 or less (20 per
        // failure), and otherwise 310 (10 per failure).
        if (c < 0) d = 10 * c;
        else if (i == 8 || i == 15) d = c * q;
        else if (joint && sigma <= 10) d = c * q + ((c + 1) / 2) * (10 - q);
        else d = c * q + ((c + 3) / 4) * (10 - q);
        if (i == 13 || i == 14) {
            const bool fractional = (uint32_t(a.flags) & (i == 13 ? kSlgFracStrain1 : kSlgFracStrain2)) != 0;
            if (fractional) {
                const __int128 max = t.hi;
                // The change is a share of the maximum still left, so its sign turns: with maximum
                // 500, -30 raises the strain by 15 and 30 lowers it by 15. A rise is rounded up, a
                // fall toward 0.
                d = int64_t(c < 0 ? (9999 - 10 * c * max) / 10000 : -10 * c * max / 10000);
            } else if (c < 0 && joint) {
                // A change of -30 becomes -150 after a joint score of 40 or more, -600 at 10 or
                // less and -300 between.
                d = sigma >= 40 ? 10 * (c / 2) : sigma <= 10 ? 20 * c : 10 * c;
            }
        }
        if (t.protectBit && (items & t.protectBit) && d < 0) d = 0;
        const int64_t old = V(t.base, t.offset);
        const int64_t raw = old + d;
        // A maximum variable below 0 would put hi under lo, which std::clamp does not allow.
        const int64_t hi = std::max(t.lo, t.hi);
        setV(t.base, t.offset, int32_t(std::clamp(raw, t.lo, hi)));
        // The strain keeps its share of a maximum that moved; an old maximum of 0 has none.
        if ((i == 1 && (flags & 0x2000)) || (i == 3 && (flags & 0x4000))) {
            const int32_t strainVar = i == 1 ? 8 : 9;
            if (old != 0) {
                // An old maximum of 100 raised to 150 moves a strain of 40 to 60; old must
                // therefore be read before the write above.
                const int64_t now = V(stats, i);
                // The product of a strain and a stat grown by a huge change passes 64 bits.
                const __int128 scaled = __int128(V(stats, strainVar)) * raw / old;
                setV(stats, strainVar, int32_t(std::clamp<__int128>(scaled, 0, std::max<int64_t>(now, 0))));
            }
        }
    }
    if (flags & 0x10000) setBit(A(2), n);
    if (flags & 0x20000) setBit(A(3), n);
    if (flags & 0x40000) setV(A(1), 0, int32_t(uint32_t(V(A(1))) | uint32_t(V(A(4)))));
    // Bit 31 is left out because it selects the stored roll above.
    if (flags & 0x80000) setV(A(1), 0, int32_t(uint32_t(V(A(1))) | (flags & 0x7F000000u)));
}
