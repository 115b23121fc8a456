// The map screen's sub-commands until the screen is built: they do nothing.
#include "simulation/evt_sched.h"

void SLGevtMapSub(int32_t, ArgCursor&) {}
