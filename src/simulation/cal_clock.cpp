/*
 * Returns local time through a replaceable function pointer, using the machine's clock while none
 * is set.
 */
#include "simulation/cal_clock.h"

namespace {
CalClockSource gClockSource = nullptr;
}

SystemTime CALsystemLocalTime() { return gsx::machineLocalTime(); }

void CALsetClockSource(CalClockSource source) { gClockSource = source; }

SystemTime CALlocalTime() { return gClockSource ? gClockSource() : CALsystemLocalTime(); }
