#pragma once
// The task runner: runs the main task and the character tasks once per logic frame, each
// until a handler yields, and the globals every handler may read.
#include <cstdint>
#include <string>

#include "script/runner_services.h"
#include "script/script_types.h"

struct CharRec;


inline constexpr uint32_t kRequestSlotLoad = 0x1000000;

// The frame's work is counted in chunks of this many commands' worth: where a wait could
// stand (a jump's target, a repeated statement) with the chunk spent, the runner looks at the
// bound below.
inline constexpr int32_t kScrCountEvery = 4096;

// The most work an honest frame's pass does is a few frames' worth of this (a scene's
// pictures loaded in a loop); a pass whose work, over all its tasks, reaches a thousand
// frames' worth never ends by itself.
inline constexpr int64_t kScrFrameWork = 50000000;
inline constexpr int64_t kScrRunawayFrames = 1000;
inline constexpr int64_t kScrRunawayBoundDefault = kScrFrameWork * kScrRunawayFrames;
// The pass that met the bound: where its task stood (the command it looped on) and that
// statement's text. The task stops there with kVmAbort; nothing after it runs.
struct ScrRunaway {
    bool met = false;
    std::string where;      // "NAME.gks:LINE", or the label or instruction without a source
    std::string statement;  // the statement's source text (CP932), "" without a source
    int64_t work = 0;       // the pass's work when it was stopped
};

// Runs the task from instruction ip of gScript.curModuleSlot until it yields; returns where it
// goes on and the final VmFlags in flags.
int32_t SCRrunTask(int32_t ip, uint32_t& flags);
// The replay guard: true while the executing task is the one being replayed.
bool SCRreplayGuarded();
