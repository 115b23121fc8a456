#pragma once
// The calendar's one way to the wall clock, so tests can pin "today".
#include "simulation/cal_date.h"

using CalClockSource = SystemTime (*)();

// The local date and time of the machine (weekday set).
SystemTime CALsystemLocalTime();
// Replaces the source; nullptr puts the system clock back.
void CALsetClockSource(CalClockSource source);
// The current local date and time from the installed source.
SystemTime CALlocalTime();
