#include "platform/system/frame_pacer.h"

#include <cstddef>

#include "common/well_known.h"
#include "platform/platform_hooks.h"
#include "platform/shared_state.h"

int32_t gFramePeriodMs = 16;
int32_t gFastForward = 0;
int32_t gFrameCap = 8;
int32_t gPaceLastTick = 0;
std::array<int32_t, 8> gPaceRing{};
int32_t gPaceRingIndex = 0;
int32_t gPaceRingSum = 0;
int32_t gWaitVBlank = 1;
int32_t gLogicFramesRun = 0, gLogicMs = 0, gRenderMs = 0;

void SYSpacerInit() {
    gFramePeriodMs = 16;
    gFastForward = 0;
    gFrameCap = 8;
    gPaceLastTick = 0;
    gPaceRing.fill(0);
    gPaceRingIndex = 0;
    gPaceRingSum = 0;
    gWaitVBlank = 1;
    gLogicFramesRun = gLogicMs = gRenderMs = 0;
}

bool SYSfastMode() {
    return gFastForward != 0 ||
           ((gScriptModeFlags & kModeSkipRequested) != 0 && gPlatformHooks.getVar(kVarNoFastSkip) == 0);
}

void SYSpaceReset(int32_t now, bool clearRing) {
    gPaceLastTick = now;
    if (clearRing) {
        gPaceRing.fill(0);
        gPaceRingIndex = 0;
        gPaceRingSum = 0;
    }
}

PaceDecision SYSpaceTurn(int32_t now, bool fastMode) {
    PaceDecision d;
    int32_t period, cap;
    if (fastMode) {
        period = gFramePeriodMs / 2;
        cap = 4 * gFrameCap;
        gWaitVBlank = 0;
    } else {
        period = gFramePeriodMs;
        cap = gFrameCap;
        gWaitVBlank = 1;
    }
    const int32_t elapsed = int32_t(uint32_t(now) - uint32_t(gPaceLastTick));
    if (elapsed < period) {
        const int32_t wait = int32_t(uint32_t(gPaceLastTick) + uint32_t(period) - uint32_t(now) - 1u);
        d.sleepMs = wait > 0 ? wait : 0;
        return d;
    }
    d.due = true;
    gPaceLastTick = now;
    gPaceRing[size_t(gPaceRingIndex)] = elapsed - period;
    int32_t frames = 1;
    int64_t sum64 = 0;
    for (int32_t v : gPaceRing) sum64 += v;
    // Lateness of a machine that stalled for weeks cannot overflow the ring's arithmetic.
    const int32_t sum = int32_t(sum64 > INT32_MAX / 2 ? INT32_MAX / 2 : sum64 < INT32_MIN / 2 ? INT32_MIN / 2 : sum64);
    gPaceRingSum = sum;
    if (sum >= period) {
        gPaceRing.fill(0);
        const int32_t n = (sum + gFramePeriodMs / 2) / period;
        frames = n + 1;
        gPaceRing[size_t(gPaceRingIndex)] = sum - n * period;
    } else if (sum <= -period) {
        frames = 0;
    }
    gPaceRingIndex = (gPaceRingIndex + 1) % 8;
    if (frames > cap) frames = cap;
    if (gLogicFramesRun > 0 && gLogicMs / gLogicFramesRun > gRenderMs) frames = 1;
    d.frames = frames;
    return d;
}
