#pragma once
// What the graphics room's command handlers share beside the argument fetches of
// script/args.h: the executing task's state and the replay guard.
#include <cstdint>

#include "script/char_table.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/script_types.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace gcmd {

// The handler does nothing while the executing task is the one being replayed.
inline bool inert() { return SCRreplayGuarded(); }
inline void wait() { gScript.vmFlags |= kVmWait; }
// The executing task's pass ends: it has been stopped or freed.
inline void stopped() { gScript.vmFlags |= kVmStopped; }
inline bool isCharTask() { return gScript.curTaskNo >= 0 && gScript.curTaskNo < kMainTask; }

}  // namespace gcmd
