#pragma once
// What the graphics room's command handlers share: argument fetch with presets, the
// executing task, and the character and surface lookups.
#include <cstdint>
#include <string>

#include "script/char_table.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/script_types.h"
#include "script/variables.h"

namespace gcmd {

inline int32_t arg(ArgCursor& c, int32_t preset = 0) {
    SCRgetInt(c, preset);
    return preset;
}
inline std::string str(ArgCursor& c) {
    char buf[1024] = {};
    SCRgetStr(c, buf);
    return buf;
}
// The handler does nothing while the executing task is the one being replayed.
inline bool inert() { return SCRreplayGuarded(); }
inline void wait() { gVmFlags |= kVmWait; }
// The executing task's pass ends: it has been stopped or freed.
inline void stopped() { gVmFlags |= kVmStopped; }
inline bool isCharTask() { return gCurTaskNo >= 0 && gCurTaskNo < kMainTask; }

}  // namespace gcmd
