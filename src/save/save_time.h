#pragma once
// Local time as the save files record it (eight u16 fields, Windows order), from one clock
// that tests can pin.
#include "common/local_time.h"

using SaveTime = SystemTime;

using SaveClockSource = SaveTime (*)();
SaveTime SAVlocalTime();
// nullptr puts the machine's clock back.
void SAVsetClockSource(SaveClockSource source);
