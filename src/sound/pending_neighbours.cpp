// Stand-ins for neighbouring rooms until they are built; each goes when its room has it.
#include "sound/neighbours.h"

std::array<int32_t, 4> gVoiceChannels = {0, 1, 2, 3};
int32_t gMsgOptions = 0;
int32_t gPageRead = 0;

namespace {
uint32_t gRandState = 1;
}

int32_t SYSrandom(int32_t n) {
    if (n <= 0) return 0;
    gRandState = gRandState * 214013u + 2531011u;
    return int32_t(((gRandState >> 16) & 0x7FFF) % uint32_t(n));
}

