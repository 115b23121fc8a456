#pragma once
// Clock: milliseconds since start and sleeping.
// The SDL clock is the monotonic clock; the headless clock is virtual and moves only
// when the engine sleeps or idles, or when a test advances it.
#include <cstdint>

namespace host {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the host started, with sub-millisecond precision.
    virtual double nowMs() = 0;
    virtual void sleepMs(int32_t ms) = 0;
    // Called by busy loops that have nothing to sleep for (less than 1 ms of waiting left).
    virtual void idle() = 0;
    // True for a clock that moves only when told: work done on other threads in real time
    // must then be handed over at points the clock alone decides, or runs stop repeating.
    virtual bool isVirtual() const { return false; }
};

}  // namespace host
