/*
 * Defines the shared words, zero until some room sets them.
 */
#include "sound/shared_state.h"

std::array<int32_t, 4> gVoiceChannels{};
uint32_t gMsgOptions = 0;
int32_t gPageRead = 0;
