// Stand-ins until the sound and movie layers are built: no device, no movies.
#include "sound/sound_services.h"

int32_t DSLcreate(int32_t) { return 0; }
void DSLrelease() {}
void DSLstreamInit() {}
void DSLstreamExit() {}
void DSLstreamSetOwner() {}
int32_t SNDloadPcm(const char*, int32_t) { return 0; }
int32_t SNDplaySysVoice(int32_t, int32_t, int32_t) { return 0; }
int32_t SNDisChannel7Playing(int32_t) { return 0; }
