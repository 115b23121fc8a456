/*
 * Turns the host clock into a microsecond counter and reads it in a timer's own unit. SYStimerInit
 * picks the source, and the later calls branch on it. The counter frequency is shared by every
 * timer and set while none is counted in. SYStimerElapsed moves the timer's base; SYStimerNow
 * leaves the timer untouched.
 */
#include "platform/system/frame_timer.h"

#include <cmath>

#include "host/host.h"
#include "platform/platform_state.h"


namespace {

// The host clock as a counter of microseconds: frequency 1,000,000.
constexpr int64_t kCounterHz = 1000000;

// Without a host the counter stays at 0, so no time passes.
int64_t readCounter() { return host::installed() ? int64_t(host::clock().nowMs() * 1000.0) : 0; }

int32_t truncLow32(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    // Keep the low 32 bits of the integer value, as a 64-bit conversion would.
    const double m = std::fmod(t, 4294967296.0);
    // A negative remainder is lifted into the unsigned range first. Example: 3000000000 comes out
    // as -1294967296, and -1 stays -1.
    return int32_t(uint32_t(int64_t(m < 0 ? m + 4294967296.0 : m)));
}

}  // namespace

void SYStimerInit(FrameTimer& t) {
    if (gPlatform.timerRefCount == 0) gPlatform.qpcFrequency = kCounterHz;
    t.source = gPlatform.qpcFrequency != 0 ? 2 : 1;
    t.unit = 0.001;
    if (t.source == 2) t.lastCounter = readCounter();
    else t.lastTick = uint32_t(readCounter() / 1000);
    ++gPlatform.timerRefCount;
}

void SYStimerExit(FrameTimer&) {
    if (gPlatform.timerRefCount > 0) --gPlatform.timerRefCount;
}

double SYStimerElapsed(FrameTimer& t, double unit) {
    switch (t.source) {
        case 0:
        case 1: {
            const uint32_t now = uint32_t(readCounter() / 1000);
            // The 32-bit difference stays right across one wrap of the tick.
            const double r = double(uint32_t(now - t.lastTick)) / (unit * 1000.0);
            t.lastTick = now;
            return r;
        }
        case 2: {
            const int64_t now = readCounter();
            // Example: 16000 counts in unit 0.001 are 16000 / (0.001 * 1000000) = 16.
            const double r = double(now - t.lastCounter) / (unit * double(gPlatform.qpcFrequency));
            t.lastCounter = now;
            return r;
        }
        default: return 0;
    }
}

int32_t SYStimerNow(const FrameTimer& t) {
    switch (t.source) {
        case 0:
        case 1: return truncLow32(double(uint32_t(readCounter() / 1000)) / (t.unit * 1000.0));
        case 2:
            return gPlatform.qpcFrequency
                       ? truncLow32(double(readCounter()) / (double(gPlatform.qpcFrequency) * t.unit))
                       : 0;
        default: return 0;
    }
}
