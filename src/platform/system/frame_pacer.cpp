/*
 * Decides on each turn of the main loop whether a pass is due and how many logic frames it runs.
 * The lateness of the last eight passes is kept in a ring; once it adds up to a whole period,
 * extra frames make it up and the rest is carried on. SYSpaceReset moves the base tick, so that a
 * pause does not count as lateness.
 */
#include "platform/system/frame_pacer.h"

#include <cstddef>

#include "common/well_known.h"
#include "platform/platform_hooks.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"


bool SYSfastMode() {
    return gPlatform.fastForward != 0 ||
           ((gScriptModeFlags & kModeSkipRequested) != 0 && gPlatformHooks.getVar(kVarNoFastSkip) == 0);
}

void SYSpaceReset(int32_t now, bool clearRing) {
    gPlatform.paceLastTick = now;
    if (clearRing) {
        gPlatform.paceRing.fill(0);
        gPlatform.paceRingIndex = 0;
        gPlatform.paceRingSum = 0;
    }
}

PaceDecision SYSpaceTurn(int32_t now, bool fastMode) {
    PaceDecision d;
    int32_t period, cap;
    if (fastMode) {
        period = gPlatform.framePeriodMs / 2;
        cap = 4 * gPlatform.frameCap;
        gPlatform.waitVBlank = 0;
    } else {
        period = gPlatform.framePeriodMs;
        cap = gPlatform.frameCap;
        gPlatform.waitVBlank = 1;
    }
    // Unsigned subtraction keeps the difference right when the clock's 32 bits wrap.
    const int32_t elapsed = int32_t(uint32_t(now) - uint32_t(gPlatform.paceLastTick));
    if (elapsed < period) {
        // One millisecond short of the due time: with period 16, base 100 and now 110 it sleeps 5,
        // not 6.
        const int32_t wait = int32_t(uint32_t(gPlatform.paceLastTick) + uint32_t(period) - uint32_t(now) - 1u);
        d.sleepMs = wait > 0 ? wait : 0;
        return d;
    }
    d.due = true;
    gPlatform.paceLastTick = now;
    gPlatform.paceRing[size_t(gPlatform.paceRingIndex)] = elapsed - period;
    int32_t frames = 1;
    int64_t sum64 = 0;
    for (int32_t v : gPlatform.paceRing) sum64 += v;
    // Lateness of a machine that stalled for weeks cannot overflow the ring's arithmetic.
    const int32_t sum = int32_t(sum64 > INT32_MAX / 2 ? INT32_MAX / 2 : sum64 < INT32_MIN / 2 ? INT32_MIN / 2 : sum64);
    gPlatform.paceRingSum = sum;
    if (sum >= period) {
        gPlatform.paceRing.fill(0);
        // Example at period 16: a pass 24 ms late gives n = (24 + 8) / 16 = 2, so 3 frames, and
        // carries 24 - 32 = -8.
        const int32_t n = (sum + gPlatform.framePeriodMs / 2) / period;
        frames = n + 1;
        gPlatform.paceRing[size_t(gPlatform.paceRingIndex)] = sum - n * period;
    } else if (sum <= -period) {
        frames = 0;
    }
    gPlatform.paceRingIndex = (gPlatform.paceRingIndex + 1) % 8;
    if (frames > cap) frames = cap;
    // When a logic frame costs more on average than drawing, catching up would only add lateness.
    // This comes last, so it overrides the cap and a count of 0 too.
    if (gPlatform.logicFramesRun > 0 && gPlatform.logicMs / gPlatform.logicFramesRun > gPlatform.renderMs) frames = 1;
    d.frames = frames;
    return d;
}
