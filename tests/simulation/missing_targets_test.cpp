// Scheduler and simulation commands aimed at what does not exist: a search for an event no
// definition has, a roll whose weights sum below zero, the done test of a record outside the
// table.
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "simulation/slg_action.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

namespace {

using MissingTargets = SimVm;

// Three events: index 0 a pad, index 1 "a" (id 1, queued in queue 0), index 2 "b" (id 2,
// weights summing to -2, not queued).
const std::string kEvents =
    "EvtCtrl 0\nEvtCtrl 16, -1\n"
    "EvtCtrl 4, \"pad\", 99, -1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0\n"
    "EvtCtrl 4, \"a\", 1, -1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0\n"
    "EvtCtrl 4, \"b\", 2, -1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 5, -7, 0\n"
    "EvtCtrl 24, 0, 1\n";

// One action record (id 5, kind 2) with registers A0 = 100 (result) and A2 = 200 (done bits,
// every one set).
const std::string kOneRecord =
    "SLGPrmCtrl 1, 100, 101, 200, 240, 102, 103, 300, -1\nSLGPrmCtrl 0\n"
    "SLGPrmCtrl 23, 5, 2, 1, 0, 5, 3, 0, 0\n@200 = -1\n@201 = -1\n";

// Sub 33 reading definition @112 with the roll into @111 and the seed in @113.
std::string roll(int index, int32_t seed) {
    return "@112 = " + std::to_string(index) + "\n@113 = " + std::to_string(seed) +
           "\nEvtCtrl 33, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 111, 112, 113\n";
}

struct Case {
    const char* what;
    std::string body;
    std::vector<std::pair<int32_t, int32_t>> vars;  // variable, expected value
};

TEST_F(MissingTargets, Table) {
    const std::string keep = "@2100 = 5\n@2101 = 6\n";
    const std::vector<Case> cases = {
        {"sub 22 with an index past the definitions does nothing",
         kEvents + keep + "EvtCtrl 22, 2100, 2101, 7\n",
         {{2100, 5}, {2101, 6}}},
        {"sub 22 with the index just past the last definition",
         kEvents + keep + "EvtCtrl 22, 2100, 2101, 3\n",
         {{2100, 5}, {2101, 6}}},
        {"sub 23 with an id no definition has does nothing",
         kEvents + keep + "EvtCtrl 23, 2100, 2101, 55\n",
         {{2100, 5}, {2101, 6}}},
        {"subs 22 and 23 searching for a defined event that is not queued find none",
         kEvents + keep + "@2102 = 5\n@2103 = 6\nEvtCtrl 22, 2100, 2101, 2\nEvtCtrl 23, 2102, 2103, 2\n",
         {{2100, -1}, {2101, -1}, {2102, -1}, {2103, -1}}},
        {"subs 22 and 23 find the queued event",
         kEvents + "@2100 = -1\n@2101 = -1\n@2102 = -1\n@2103 = -1\nEvtCtrl 22, 2100, 2101, 1\n"
                   "EvtCtrl 23, 2102, 2103, 1\n",
         {{2100, 0}, {2101, 0}, {2102, 0}, {2103, 0}}},
        // Weights 5, -7, 0: the bound is 2^32 - 2, above 65,536, so two numbers are drawn.
        {"sub 33 with a negative weight sum draws twice", kEvents + roll(2, 1492390621), {{113, 1412491283}}},
        {"sub 33 with a sum above 65,536 draws twice",
         "EvtCtrl 0\nEvtCtrl 4, \"c\", 3, -1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 80000, 0, 0\n" + roll(0, 1492390621),
         {{113, 1412491283}}},
        {"sub 50 of a record outside the table is not done", kOneRecord + "SLGPrmCtrl 50, 5\n@1 = @100\n", {{1, 0}}},
        {"sub 50 of the record just past the last", kOneRecord + "SLGPrmCtrl 50, 1\n@1 = @100\n", {{1, 0}}},
        {"sub 50 far outside the table", kOneRecord + "SLGPrmCtrl 50, 31\n@1 = @100\n", {{1, 0}}},
        {"sub 50 of the record itself is done", kOneRecord + "SLGPrmCtrl 50, 0\n@1 = @100\n", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gScript.vars.fill(0);
        SLGresetState();
        run(c.body);
        for (const auto& [v, want] : c.vars) EXPECT_EQ(var(v), want) << "@" << v;
    }
}

}  // namespace
