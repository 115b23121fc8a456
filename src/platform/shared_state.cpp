/*
 * Defines the shared words and their one non-trivial writer, which recomputes the running skip and
 * auto bits from their request bits.
 */
#include "platform/shared_state.h"

uint32_t gScriptModeFlags = kModeFlagsStart;

void SYSsetModeFlags(uint32_t bits, ModeOp op, ModeBy by) {
    uint32_t w = gScriptModeFlags;
    if (op == ModeOp::Set) w |= bits;
    else if (op == ModeOp::Clear) w &= ~bits;
    else w = bits;
    // Example: a Request setting 0x400 on the start word 0x1000100 gives 0x1000D08; a Direct one
    // gives 0x1000D00.
    const uint32_t noWait = by == ModeBy::Request ? kModeRunning : 0;
    if (w & kModeAutoRequested) w |= kModeAuto | noWait;
    else w &= ~kModeAuto;
    if (w & kModeSkipRequested) w |= kModeSkipping | noWait;
    else w &= ~kModeSkipping;
    gScriptModeFlags = w;
}
int32_t gMsgHidden = 0;
uint32_t gCursorHide = 0;
MsgKeyMasks gMsgKeyMasks = kDefaultMsgKeyMasks;
std::array<uint32_t, kGlobalFlagCount / 32> gGlobalFlags{};
std::array<int32_t, kGlobalValueCount> gGlobalValues{};
