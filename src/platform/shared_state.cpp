#include "platform/shared_state.h"

uint32_t gScriptModeFlags = kModeFlagsStart;
int32_t gMsgHidden = 0;
uint32_t gCursorHide = 0;
MsgKeyMasks gMsgKeyMasks = kDefaultMsgKeyMasks;
std::array<uint32_t, kGlobalFlagCount / 32> gGlobalFlags{};
std::array<int32_t, kGlobalValueCount> gGlobalValues{};
