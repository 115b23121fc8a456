#pragma once
// The main loop's frame pacing: how many logic frames a pass runs.
#include <array>
#include <cstdint>


struct PaceDecision {
    bool due = false;     // a pass runs now
    int32_t frames = 0;   // logic frames for the pass, when due
    int32_t sleepMs = 0;  // when not due: how long to sleep (0: do not sleep)
};

// One turn's decision at clock reading now; fastMode halves the period and quadruples the cap.
PaceDecision SYSpaceTurn(int32_t now, bool fastMode);
// Fast mode: a skip is requested and variable 150 is 0.
bool SYSfastMode();
// Re-bases the pacer on the clock (after a modal box or a skip reset).
void SYSpaceReset(int32_t now, bool clearRing);
