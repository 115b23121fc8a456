/*
 * Gives the local time from a replaceable clock, or the machine's when none is set.
 */
#include "save/save_time.h"

namespace {
SaveClockSource gSource = nullptr;
}  // namespace

SaveTime SAVlocalTime() { return gSource ? gSource() : gsx::machineLocalTime(); }
void SAVsetClockSource(SaveClockSource source) { gSource = source; }
