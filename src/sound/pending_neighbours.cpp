// Stand-ins for neighbouring rooms until they are built; each goes when its room has it.
#include "sound/neighbours.h"

std::array<int32_t, 4> gVoiceChannels = {0, 1, 2, 3};
int32_t gMsgOptions = 0;
int32_t gPageRead = 0;


