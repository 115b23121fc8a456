// Simulation actions: every availability bit, the roll, the outcome's limits and
// protections, and "SLGPrmCtrl" through scripts.
#include <functional>
#include <string>

#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "sim_fixture.h"
#include "simulation/slg_action.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

namespace {

// Where the registers point.
constexpr int32_t kResult = 100, kState = 101, kRequire = 102, kWanted = 103, kDone = 200, kSecond = 240;
// The date takes three variables, year, month and day at 110 to 112, so the money at 113 lies
// right behind it. kItems is a bitset in which item n is bit n - 1: item 3 counts as owned when
// the variable holds 4.
constexpr int32_t kList = 300, kDate = 110, kMoney = 113, kItems = 400;
constexpr int32_t kRes1 = 500, kActor1 = 520, kRes2 = 540, kStats = 560, kCheck8 = 580, kChecks9 = 590;

// Points the register groups at fixed variables, so a test prepares an action's surroundings with
// SCRsetVar and reads the effects back with var(). The action records themselves are written
// straight into gSim.slg.
class Slg : public SimVm {
protected:
    // EveryAvailabilityBit also calls this by hand before each case, so it has to bring the action
    // count back to 0 and set again whatever a case relies on.
    void SetUp() override {
        SimVm::SetUp();
        SLGresetState();
        gSim.slg.regA = {kResult, kState, kDone, kSecond, kRequire, kWanted, kList, -1};
        gSim.slg.regB = {kDate, kMoney, kItems, -1, -1, -1, -1, -1};
        // A regC entry starts with the base of that row's ten-word result record, followed by the
        // base of its actor's values. Row 2 also names the variables that changes 8 and 9 act on.
        // Row 0 is left at zeros, which a roll takes as having no actor.
        gSim.slg.regC[1] = {kRes1, kActor1, 0, 0, 0, 0, 0, 0};
        gSim.slg.regC[2] = {kRes2, kStats, kCheck8, kChecks9, 0, 0, 0, 0};
        // Shares bit 0 with the requirement mask that plain() gives; without it the tests on other
        // conditions would report 0x1 as well.
        SCRsetVar(kRequire, 1);
        SCRsetVar(kDate, 2005), SCRsetVar(kDate + 1, 3), SCRsetVar(kDate + 2, 10);
    }
    // An action every condition lets through.
    SlgAction& plain(int32_t id = 1) {
        // Appends at the current count, so the first call after SetUp fills record 0, the next
        // record 1. The slot mask of -1 opens slots 1 to 32, and the far end day is needed because
        // an end day left at 0 would put the test date outside the window.
        SlgAction& a = gSim.slg.actions[size_t(gSim.slg.count++)];
        a = SlgAction{};
        a.id = id;
        a.requirementMask = 1;
        a.slotMask = -1;
        a.endDay = SLGactionDay(9999, 0, 0);
        return a;
    }
    // SLGcheckAction may write the row back through the pointer, so the helper hands it a local
    // copy and drops the change. Tests that care about the row call the function directly.
    uint32_t check(int32_t n = 0, int32_t slot = 1, int32_t row = 1) { return SLGcheckAction(n, slot, &row); }
};

// Starts each case from an action that passes, then breaks or bends one condition. The comparison
// is for equality, so a case also fails when an unrelated reason bit turns up.
TEST_F(Slg, EveryAvailabilityBit) {
    struct Case {
        const char* what;
        std::function<void(SlgAction&)> set;
        uint32_t want;
        int32_t slot = 1;
    };
    // The expected values leave out kSlgUnavailable, which the loop adds. Tested value i reports
    // the bit 0x8000 << i: value 0 gives 0x8000 and value 15, the money, gives 0x40000000.
    const Case cases[] = {
        {"all met", [](SlgAction&) {}, 0},
        {"no requirement bit in common", [](SlgAction& a) { a.requirementMask = 2; }, 0x1},
        {"state not wholly there", [](SlgAction& a) { a.stateMask = 3, SCRsetVar(kState, 1); }, 0x2},
        {"any state bit will do",
         [](SlgAction& a) { a.stateMask = 3, a.flags = int32_t(kSlgAnyState), SCRsetVar(kState, 1); }, 0},
        {"an excluded state bit", [](SlgAction& a) { a.excludedMask = 4, SCRsetVar(kState, 5); }, 0x4},
        {"done", [](SlgAction&) { SCRsetVar(kDone, 1); }, 0x8},
        {"done but repeatable", [](SlgAction& a) { a.flags = int32_t(kSlgRepeatable), SCRsetVar(kDone, 1); }, 0},
        {"slot bit clear", [](SlgAction& a) { a.slotMask = 2; }, 0x10},
        {"slot 33 has no bit", [](SlgAction&) {}, 0x10, 33},
        {"slot 0 has no bit", [](SlgAction&) {}, 0x10, 0},
        {"places differ for the same-place rule",
         [](SlgAction& a) { a.flags = int32_t(kSlgSamePlace), SCRsetVar(kRes1 + 6, 3), SCRsetVar(kRes2 + 6, 4); },
         0x20},
        {"same place",
         [](SlgAction& a) { a.flags = int32_t(kSlgSamePlace), SCRsetVar(kRes1 + 6, 3), SCRsetVar(kRes2 + 6, 3); }, 0},
        {"a prerequisite that does not exist", [](SlgAction& a) { a.prerequisites[0] = 5; }, 0x40},
        {"one of the prerequisites done",
         [](SlgAction& a) {
             // Negative ids form a group of which one done action is enough: id 5 does not exist,
             // but id 1 does and is done. That is this very action, so it must be repeatable or
             // its own done bit would give 0x8.
             a.prerequisites[0] = -5, a.prerequisites[1] = -1, SCRsetVar(kDone, 1), a.flags = int32_t(kSlgRepeatable);
         },
         0},
        {"an item not owned", [](SlgAction& a) { a.requiredItems[0] = 3; }, 0x80},
        {"the item owned", [](SlgAction& a) { a.requiredItems[0] = 3, SCRsetVar(kItems, 4); }, 0},
        {"before the first day", [](SlgAction& a) { a.firstDay = SLGactionDay(2005, 3, 11); }, 0x100},
        {"from the end day on", [](SlgAction& a) { a.endDay = SLGactionDay(2005, 3, 10); }, 0x100},
        {"the weighted sum outside its window",
         [](SlgAction& a) { a.minSum = 100, a.maxSum = 200, a.statWeights[0] = 10000, SCRsetVar(kActor1, 99); }, 0x200},
        {"the weighted sum inside",
         [](SlgAction& a) { a.minSum = 100, a.maxSum = 200, a.statWeights[0] = 10000, SCRsetVar(kActor1, 150); }, 0},
        {"no partner result", [](SlgAction& a) { a.flags = int32_t(kSlgPartnerGood); }, 0x1000},
        {"a partner with a good score",
         [](SlgAction& a) {
             // Word 2 of a result record is the action id, which a roll may store negated, so -1
             // still means a result is present. Word 9 carries the score from bit 4 up, hence 45
             // << 4.
             a.flags = int32_t(kSlgPartnerGood), SCRsetVar(kRes2 + 2, -1), SCRsetVar(kRes2 + 9, 45 << 4);
         },
         0},
        {"row 2's place rule: no place in row 2",
         [](SlgAction& a) { a.flags = int32_t(kSlgPlaceOfRow2), SCRsetVar(kRes1 + 6, 3); }, 0x20},
        {"row 2's place rule: a different place there, and the action's own",
         [](SlgAction& a) {
             // Row 2's place, 4, differs from row 1's 3 and equals the action's own place, and
             // together these satisfy the rule. The case before has no place in row 2 and fails.
             a.flags = int32_t(kSlgPlaceOfRow2), a.place = 4, SCRsetVar(kRes1 + 6, 3), SCRsetVar(kRes2 + 6, 4);
         },
         0},
        {"row 1's place rule: the action's place is not row 1's",
         [](SlgAction& a) {
             // The same places as in the row 2 case, but now the action's 4 is held against row
             // 1's 3.
             a.flags = int32_t(kSlgPlaceOfRow1), a.place = 4, SCRsetVar(kRes1 + 6, 3), SCRsetVar(kRes2 + 6, 4);
         },
         0x20},
        {"only the first place rule counts",
         [](SlgAction& a) {
             // The action's own place is 0 and matches neither row's 3, so the pass rests on the
             // same-place rule alone.
             a.flags = int32_t(kSlgSamePlace | kSlgPlaceOfRow2), SCRsetVar(kRes1 + 6, 3), SCRsetVar(kRes2 + 6, 3);
         },
         0},
        {"a partner with a poor score wanted, a good one there",
         [](SlgAction& a) {
             a.flags = int32_t(kSlgPartnerPoor), SCRsetVar(kRes2 + 2, 5), SCRsetVar(kRes2 + 9, 45 << 4);
         },
         0x1000},
        {"own result present and row 2 good",
         [](SlgAction& a) { a.flags = int32_t(kSlgOwnGood), SCRsetVar(kRes1 + 2, 5), SCRsetVar(kRes2 + 9, 40 << 4); },
         0},
        {"own result with a negative sum",
         [](SlgAction& a) {
             // Row 2's score of 3 is poor, as wanted, so the failure comes from the sum word. A
             // roll without a sum window stores -1 there, and such a result does not count as one
             // with a score.
             a.flags = int32_t(kSlgOwnPoor), SCRsetVar(kRes1 + 2, 5), SCRsetVar(kRes1 + 7, -1),
             SCRsetVar(kRes2 + 9, 3 << 4);
         },
         0x1000},
        {"tested value 0 below its lower limit", [](SlgAction& a) { a.lowerLimits[0] = 5, SCRsetVar(kStats, 4); },
         0x8000},
        {"tested value 8 reads the fifth word",
         [](SlgAction& a) { a.flags = int32_t(kSlgCheckFifthWord), a.upperLimits[8] = 5, SCRsetVar(kCheck8 + 4, 6); },
         0x8000u << 8},
        {"tested value 13 as the remaining fraction",
         [](SlgAction& a) {
             // With a maximum of 100 and a strain of 60, 40 are left: 4,000 in ten-thousandths,
             // below the limit of 5,000.
             a.flags = 1, a.lowerLimits[13] = 5000, SCRsetVar(kActor1 + 1, 100), SCRsetVar(kActor1 + 8, 60);
         },
         0x8000u << 13},
        {"money above its upper limit", [](SlgAction& a) { a.upperLimits[15] = 10, SCRsetVar(kMoney, 11); },
         0x8000u << 15},
        {"unaffordable scheduled actions counted",
         [](SlgAction& a) {
             a.flags = int32_t(kSlgCountUnaffordable), a.changes[15] = -5, a.upperLimits[15] = 31,
             SCRsetVar(kMoney, 40);
         },
         0x8000u << 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The variables are cleared before SetUp, not after it: SetUp writes the requirement word
        // and the date, and wiping those would make each case fail with 0x1. The new SetUp also
        // lets plain() fill record 0 again, the one check(0) looks at.
        gScript.vars.fill(0);
        SetUp();
        SlgAction& a = plain();
        k.set(a);
        // An available action returns plain 0, so the summary bit is added just where a reason is
        // expected.
        const uint32_t want = k.want ? (k.want | kSlgUnavailable) : 0;
        EXPECT_EQ(check(0, k.slot), want);
    }
}

// Inversion flips the summary bit alone: an action that meets its conditions returns a bare
// kSlgUnavailable, and one that fails returns its reason bit without it.
TEST_F(Slg, InversionNotARecordAndTheRow) {
    SlgAction& a = plain();
    a.flags = int32_t(kSlgInverted);
    EXPECT_EQ(check(), kSlgUnavailable);
    a.requirementMask = 2;
    EXPECT_EQ(check(), 0x1u);
    // One record exists, so index 5 is past the count and the answer is kSlgNotARecord with no
    // other bit.
    EXPECT_EQ(check(5), kSlgNotARecord);
    a.rowCode = 16;
    int32_t row = 0;
    SLGcheckAction(0, 1, &row);
    EXPECT_EQ(row, 5);
    // The row starts at 9 so that the 0 expected below must have been written by the call and
    // cannot be a leftover.
    a.rowCode = 3, row = 9;
    SLGcheckAction(0, 1, &row);
    EXPECT_EQ(row, 0);
}

TEST_F(Slg, RollWithoutASumWindowWritesMinusOne) {
    plain(7).place = 12;
    ASSERT_EQ(SLGrollAction(2, 0, 1, 0, 1), 1);
    // In order: word 0 is the record index, word 2 the id, negated because kSlgIdUnsigned is not
    // set, word 5 the actor's row as passed in, and word 6 the action's place. Without a sum
    // window there is no sum, value or outcome, so words 7 to 9 become -1.
    const int32_t want[10] = {0, 0, -7, 0, 0, 1, 12, -1, -1, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(var(kRes2 + i), want[i]) << i;
    // Both refusals return 0: row 8 does not exist, and record 1 is past the single action in the
    // table.
    EXPECT_EQ(SLGrollAction(8, 0, 1, 0, 1), 0);
    EXPECT_EQ(SLGrollAction(2, 1, 1, 0, 1), 0);
}

TEST_F(Slg, ASuccessValueOfTenThousandSucceedsTenTimes) {
    SlgAction& a = plain();
    // The value is interpolated between the ends of the window and a weight of 10,000 counts a
    // stat once. A stat of 50 gives the sum 50, halfway from 0 to 100, so the value is halfway to
    // 20,000: 10,000.
    a.minSum = 0, a.maxSum = 100, a.valueAtMin = 0, a.valueAtMax = 20000, a.statWeights[0] = 10000;
    a.flags = int32_t(kSlgIdUnsigned);
    SCRsetVar(kActor1, 50);
    // Several seeds show that ten successes do not hang on luck. The random part that remains is
    // how good each success is.
    for (uint32_t seed : {1u, 99u, 12345u}) {
        gPlatform.randState = seed;
        ASSERT_EQ(SLGrollAction(1, 0, 0, 0, 1), 1);
        EXPECT_EQ(var(kRes1 + 2), 1);
        // Row 0 has no actor record: its sum is 0, the value the minimum sum: 0.
        EXPECT_EQ(var(kRes1 + 7), 0);
    }
    // Gives row 0 the actor values that row 1 uses, so the same call now finds the stat of 50.
    gSim.slg.regC[0] = {0, kActor1, 0, 0, 0, 0, 0, 0};
    for (uint32_t seed : {1u, 99u, 12345u}) {
        gPlatform.randState = seed;
        ASSERT_EQ(SLGrollAction(1, 0, 0, 0, 1), 1);
        EXPECT_EQ(var(kRes1 + 7), 50);
        EXPECT_EQ(var(kRes1 + 8), 10000);
        const uint32_t w = uint32_t(var(kRes1 + 9));
        // The outcome word is packed full: successes in bits 0 to 3, the score in bits 4 to 11,
        // then ten tries of two bits each in bits 12 to 31.
        EXPECT_EQ(w & 0xF, 10u);
        const uint32_t score = (w >> 4) & 0xFF;
        EXPECT_GE(score, 40u);
        EXPECT_LE(score, 50u);
        uint32_t fives = 0;
        for (int i = 0; i < 10; ++i) fives += ((w >> (12 + 2 * i)) & 3) == 3;
        // A plain success is worth 4 points and one coded 3 is worth 5, so ten successes score 40
        // plus the number of threes.
        EXPECT_EQ(score, 40 + fives);
    }
    // Huge stats and weights: the value is formed in 64 bits and kept in range.
    a.statWeights[0] = INT32_MAX, a.valueAtMax = INT32_MAX, a.valueAtMin = INT32_MIN;
    // The sum is far above the window's 100, so the value has to end at valueAtMax. The span from
    // INT32_MIN to INT32_MAX is 2^32 - 1, which a 32-bit difference cannot hold.
    SCRsetVar(kActor1, INT32_MAX);
    ASSERT_EQ(SLGrollAction(1, 0, 0, 0, 0), 1);
    EXPECT_EQ(var(kRes1 + 8), INT32_MAX);
}

// The stats give a sum of 0 and so a base value of 0, which leaves the strain and item terms as
// the whole result.
TEST_F(Slg, StrainAndBonuses) {
    SlgAction& a = plain();
    a.minSum = 0, a.maxSum = 100, a.valueAtMin = 0, a.valueAtMax = 9000;
    // Row 2's actor: maximum 1000, strain 1000 (all of it): +1500; second pair 400 of 400.
    SCRsetVar(kStats + 1, 1000), SCRsetVar(kStats + 8, 1000);
    SCRsetVar(kStats + 3, 400), SCRsetVar(kStats + 9, 100);
    // The value may fall below valueAtMin: the base of 0 ends at -277 and is not lifted back.
    ASSERT_EQ(SLGrollAction(2, 0, 2, 0, 0), 1);
    // 0 + 1500 - trunc(6000 * ((300 - 100) / 300)^3) = 1500 - 1777
    EXPECT_EQ(var(kRes2 + 8), 1500 - 1777);
    // The items' bonuses, capped at the value at the maximum.
    SCRsetVar(kStats + 3, 0);
    // The second pair's maximum was just set to 0, which switches its penalty off, so 1500 remains
    // from the strain before the items add theirs.
    SCRsetVar(kItems, 0x10000 | 0x80000);
    ASSERT_EQ(SLGrollAction(2, 0, 2, 0, 0), 1);
    // The date is past day 360, so 0x10000 gives nothing; the places (both 0) are equal.
    EXPECT_EQ(var(kRes2 + 8), 1500 + 4000);
    // The total of 5,500 fitted under 9,000; with the upper end lowered to 2,000 the same roll is
    // cut to it.
    a.valueAtMax = 2000;
    ASSERT_EQ(SLGrollAction(2, 0, 2, 0, 0), 1);
    EXPECT_EQ(var(kRes2 + 8), 2000);
}

// SLGapplyOutcome reads the record and the actor's row from the row's last result, then applies
// the changes its mask selects: bit i stands for changes[i], up to 0x8000 for the money.
TEST_F(Slg, OutcomeLimitsAndProtections) {
    SlgAction& a = plain(3);
    a.changes[0] = -5;     // protected by 0x100
    a.changes[1] = 4;      // q = 10: 40
    a.changes[2] = -2000;  // down to the floor of 1
    a.changes[8] = 3;
    a.changes[9] = 20000;  // up to the ceiling of 10,000
    a.changes[15] = 7;
    SCRsetVar(kRes2, 0);  // the row's last roll: record 0, row 2
    SCRsetVar(kRes2 + 5, 2);
    SCRsetVar(kStats + 0, 500), SCRsetVar(kStats + 1, 100), SCRsetVar(kStats + 2, 300);
    SCRsetVar(kStats + 8, 50);
    SCRsetVar(kCheck8, 10), SCRsetVar(kChecks9, 9000), SCRsetVar(kMoney, 999990);
    SCRsetVar(kItems, 0x100);
    // Without bit 31 the quality is 10, so each change is multiplied by ten: 3 adds 30 to the 10
    // in kCheck8, and 7 adds 70 to the money, which stops at 999,999. changes[13] is 0, yet 0x2000
    // still rescales the strain to the new maximum. The bits 0x10000 and 0x40000 bring the done
    // bit and the state word.
    SLGapplyOutcome(2, 0x1 | 0x2 | 0x4 | 0x100 | 0x200 | 0x8000 | 0x2000 | 0x10000 | 0x40000);
    EXPECT_EQ(var(kStats + 0), 500);  // protected
    EXPECT_EQ(var(kStats + 1), 140);
    EXPECT_EQ(var(kStats + 2), 1);
    EXPECT_EQ(var(kCheck8), 40);
    EXPECT_EQ(var(kChecks9), 10000);
    EXPECT_EQ(var(kMoney), 999999);
    EXPECT_EQ(var(kStats + 8), 70);  // 50 × 140 / 100, with 0x2000
    EXPECT_EQ(var(kDone), 1);
    EXPECT_EQ(var(kState), 1);  // the requirement word ORed in
    // The roll's own quality, with bit 31: 3 successes.
    SCRsetVar(kRes2 + 9, 3);
    SLGapplyOutcome(2, 0x80000000u | 0x100);
    // Three successes multiply the change of 3 into 9, on top of the 40 from before.
    EXPECT_EQ(var(kCheck8), 49);
    // An old stat of 0 keeps the strain.
    SCRsetVar(kStats + 1, 0), SCRsetVar(kStats + 8, 33), SCRsetVar(kItems, 0);
    // The rescale divides by the old stat, so 0 has to be left out of it.
    SLGapplyOutcome(2, 0x2 | 0x2000);
    EXPECT_EQ(var(kStats + 1), 40);
    EXPECT_EQ(var(kStats + 8), 33);
    // A record flag 0x4 keeps the money.
    a.flags = int32_t(kSlgCountUnaffordable);
    SCRsetVar(kMoney, 5);
    // Otherwise the change of 7 at quality 10 would have brought the money to 75.
    SLGapplyOutcome(2, 0x8000);
    EXPECT_EQ(var(kMoney), 5);
}

// The rescale multiplies the strain by the new stat before dividing by the old one. In the first
// case that product is about 1.07 × 10^19, above the signed 64-bit limit of about 9.22 × 10^18, so
// plain 64-bit arithmetic would wrap. The last case is an ordinary one: 50 × 140 / 100 = 70.
TEST_F(Slg, TheStrainRescaleOfExtremeValuesStaysWithinItsLimit) {
    SlgAction& a = plain(3);
    SCRsetVar(kRes2, 0);
    SCRsetVar(kRes2 + 5, 2);
    struct Case {
        int32_t change, stat, strain, want;
    } cases[] = {
        {500000000, 1, INT32_MAX, 10000},  // 2^31 - 1 times five thousand million
        {INT32_MAX, 1, INT32_MAX, 10000},
        {INT32_MAX, 10000, INT32_MAX, 10000},
        {-INT32_MAX, 10000, INT32_MAX, 0},  // the stat falls below its floor: scaled down past 0
        {4, 100, 50, 70},
    };
    for (const Case& c : cases) {
        a.changes[1] = c.change;
        SCRsetVar(kStats + 1, c.stat), SCRsetVar(kStats + 8, c.strain);
        SLGapplyOutcome(2, 0x2 | 0x2000);
        EXPECT_EQ(var(kStats + 8), c.want) << c.change << " " << c.strain;
    }
}

// A joint action's strain depends on the score of the roll, provided the partner's row holds a
// result: a nonzero id and a sum that is not negative.
TEST_F(Slg, StrainChangesOnJointActionsAndAsFractions) {
    SlgAction& a = plain();
    a.attributes[2] = 1;  // joint
    a.changes[13] = -6;
    SCRsetVar(kRes1, 0), SCRsetVar(kRes1 + 5, 1);      // row 1's last roll: record 0, row 1
    SCRsetVar(kRes2 + 2, 7), SCRsetVar(kRes2 + 7, 0);  // row 2's result is there
    SCRsetVar(kActor1 + 1, 1000);
    struct Case {
        int32_t score, strain, want;
    };
    // Scores of 40 or more halve the cost, 10 or less double it, between them it stays.
    const Case cases[] = {{45, 500, 500 - 30}, {5, 500, 500 - 120}, {20, 500, 500 - 60}, {5, 50, 0}};
    for (const Case& k : cases) {
        SCRsetVar(kRes1 + 9, 7 | k.score << 4);
        SCRsetVar(kActor1 + 8, k.strain);
        SLGapplyOutcome(1, 0x80000000u | 0x2000);
        EXPECT_EQ(var(kActor1 + 8), k.want) << k.score;
    }
    // As a fraction of the maximum: -6 gives back (9,999 + 60,000) / 10,000 = 6.
    a.flags = int32_t(kSlgFracStrain1);
    SCRsetVar(kActor1 + 8, 100);
    // With a maximum of 1,000, 6 × 10 × 1,000 is 60,000. The 9,999 rounds upward and changes
    // nothing for an exact multiple. Without bit 31 the score of 5 left by the loop does not
    // double it.
    SLGapplyOutcome(1, 0x2000);
    EXPECT_EQ(var(kActor1 + 8), 106);
    // Works on from the 106 just reached, so taking 3 away gives 103.
    a.changes[13] = 3;  // -30,000 / 10,000
    SLGapplyOutcome(1, 0x2000);
    EXPECT_EQ(var(kActor1 + 8), 103);
}

// The wanted number counts from 0 over the eligible records: with record 1 ruled out, 0, 1 and 2
// mean records 0, 2 and 3.
TEST_F(Slg, Sub64RollsTheWantedEligibleAction) {
    plain(1), plain(2).requirementMask = 2, plain(3), plain(4);
    gSim.slg.actions[1].flags = 0;
    SCRsetVar(kWanted, 1);
    // The return value is copied to @1 at once, because @100 is the shared result variable that
    // the next command overwrites.
    run("SLGPrmCtrl 64, 1, 1, 1, 0x80000000, 0\n@1 = @100\n");
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(kRes1), 2);  // record 1 is unavailable: the second eligible one is record 2
    // Record 2 already in the second bitset: the counter still counts it, record 3 is next.
    SCRsetVar(kSecond, 1 << 2);
    SCRsetVar(kWanted, 2);
    run("SLGPrmCtrl 64, 1, 1, 1, 0x80000000, 0\n@1 = @100\n");
    EXPECT_EQ(var(kRes1), 3);
    // Three records are eligible, so number 9 finds none and the command returns 0.
    SCRsetVar(kWanted, 9);
    run("SLGPrmCtrl 64, 1, 1, 1, 0x80000000, 0\n@1 = @100\n");
    EXPECT_EQ(var(1), 0);
}

TEST_F(Slg, ThroughScripts) {
    // One script builds on itself: the registers must be set before a command can report through
    // @100, and each result is copied away before the next command replaces it. The window given
    // to sub 19 runs from 1 × 360 + 5 = 365 to 3 × 360 = 1080.
    run("SLGPrmCtrl 1, 100, 101, 200, 240, 102, 103, 300, -1\nSLGPrmCtrl 0\n@1 = @100\n"
        "@110 = 2\nSLGPrmCtrl 2, 110\n"
        "SLGPrmCtrl 23, 5, 2, 1, 0, 5, 3, 0, 0\n@2 = @100\n"
        "SLGPrmCtrl 16, 5, 2, \"Lesson\"\nSLGPrmCtrl 32, 1000, 0, 0\nSLGPrmCtrl 39, 1010, 0, 7\n@3 = @100\n"
        "SLGPrmCtrl 19, 5, 2, 1, 0, 0, 0, -1, 0, 0\n@102 = 1\nSLGPrmCtrl 48, 1, 0, 1, 1, 0\n@4 = @100\n"
        "SLGPrmCtrl 49, 1, 6, 2, 1, 1, 0\n@5 = @100\nSLGPrmCtrl 50, 0\n@6 = @100\n"
        "SLGPrmCtrl 65, 1020, 3, 1, 1, 0x80000000\n@7 = @100\nSLGPrmCtrl 99\n@8 = @100\n"
        "SLGPrmCtrl 31, 5, 2, 0, 0, 0, 0, 0, 0, 0, -30\nSLGPrmCtrl 66, -1, 9, 5, 2\n@9 = @100\n"
        "SLGPrmCtrl 66, 2, 2, 5, 2\n@10 = @100\nSLGPrmCtrl 23, 9, 0\n@11 = @100\n");
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 1);  // a new record appended
    EXPECT_EQ(var(3), 0);  // index 7 is no record
    EXPECT_EQ(SCRvarString(1000), "Lesson");
    EXPECT_EQ(var(4), 0);  // available: day 720 lies in [365, 1080)
    EXPECT_EQ(var(5), int32_t(0x82000000u));
    EXPECT_EQ(var(6), 0);
    EXPECT_EQ(var(7), 1);
    EXPECT_EQ(var(1020), 0);
    // One action matched and the list had room for three, so the two entries left over are filled
    // with -1.
    EXPECT_EQ(var(1021), -1);
    EXPECT_EQ(var(1022), -1);
    EXPECT_EQ(var(8), -1);
    EXPECT_EQ(var(9), -10 * 30 * 6);  // six positions, all record 0 (A6's entries are 0)
    // A single position costs -30 × 10 = -300, a sixth of the -1,800 above.
    EXPECT_EQ(var(10), -300);
    EXPECT_EQ(var(11), 1);
    // Commands that name id 5 again change its record instead of adding one; the second record is
    // id 9.
    EXPECT_EQ(gSim.slg.count, 2);
    // The roll went into row 1's result record: no register there, nothing written.
    EXPECT_EQ(var(0), 0);
}

TEST_F(Slg, Sub39ReadsDay365AsYearOneMonthZeroDayFive) {
    run("SLGPrmCtrl 1, 100\nSLGPrmCtrl 23, 5, 2, 1, 0, 5, 3, 4, 6\nSLGPrmCtrl 39, 10, 5, 2\n");
    EXPECT_EQ(gSim.slg.actions[0].firstDay, 365);
    // Years have 360 days and months 30: 365 leaves 5 after one year, so month 0, day 5. The end
    // date's 3, 4 and 6 follow directly.
    const int32_t want[6] = {1, 0, 5, 3, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(var(10 + i), want[i]) << i;
}

TEST_F(Slg, Sub65WithANegativeDestinationOnlyCounts) {
    plain(1), plain(2), plain(3);
    // Marks the first variables, so a negative destination that was moved up to 0 instead of
    // skipped would be noticed.
    SCRsetVar(0, 70), SCRsetVar(1, 71);
    for (const char* dest : {"-1", "-2", "-5000"}) {
        SCOPED_TRACE(dest);
        run(std::string("SLGPrmCtrl 65, ") + dest + ", 5, 1, 1, 0\n@2 = @100\n");
        EXPECT_EQ(var(2), 3);
        EXPECT_EQ(var(0), 70);
        EXPECT_EQ(var(1), 71);
    }
}

TEST_F(Slg, RegisterBasesStayInsideTheVariables) {
    // The bases sit so close to the end that records starting there would run past it. Sub 1 then
    // moves the result register back to 100 so that the last count can be read.
    run("SLGPrmCtrl 1, 4999, 4999, 4990, 4990, 4999, 4999, 4995\nSLGPrmCtrl 16, 1, 0, \"x\"\n"
        "SLGPrmCtrl 23, 1, 0, 0, 0, 0, 99, 0, 0\nSLGPrmCtrl 80, 0, 0x30000\nSLGPrmCtrl 1, 100\n"
        "SLGPrmCtrl 36, 4995, 1, 0\nSLGPrmCtrl 65, 4998, 100000, 0, 0, 0\n@1 = @100\n");
    EXPECT_EQ(var(1), 1);
    // Room for 100,000 entries is asked for, but two variables remain from 4998: the first takes
    // record 0, the second the -1 filler.
    EXPECT_EQ(var(4998), 0);
    EXPECT_EQ(var(4999), -1);
}

}  // namespace
