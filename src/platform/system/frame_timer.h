#pragma once
// FrameTimer: the millisecond clock that the pacing, the per-frame driver and a few commands
// read. The host clock stands in for the performance counter (source 2).
#include <cstdint>

struct FrameTimer {
    int32_t source = 0;       // 0 tick count, 1 multimedia time, 2 performance counter
    double unit = 0.001;      // seconds per returned unit
    uint32_t lastTick = 0;    // sources 0 and 1
    int64_t lastCounter = 0;  // source 2
};


void SYStimerInit(FrameTimer& t);
void SYStimerExit(FrameTimer& t);
// Time since the timer's previous reading in the given unit; the current reading becomes the base.
double SYStimerElapsed(FrameTimer& t, double unit);
// The clock reading in milliseconds (low 32 bits of the truncated value).
int32_t SYStimerNow(const FrameTimer& t);
