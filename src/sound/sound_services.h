#pragma once
// What the platform calls of the sound and movie subsystem at start, per frame and at the end.
#include <cstdint>

int32_t DSLcreate(int32_t formatFlag);  // 0x800: 44,100 Hz, 2 channels, 16 bits; 0 = no device
void DSLrelease();
void DSLstreamInit();
void DSLstreamExit();
void DSLstreamSetOwner();

void MOVinit();
void MOVreleaseAll();
void MOVpushState();
void MOVpopState();
int32_t MOVpollEvents();
int32_t MOVanyActive();
void MOVclose(int32_t slot);
int32_t MOVfindBySurface(int32_t surface);

int32_t SNDloadPcm(const char* name, int32_t channel);
int32_t SNDplaySysVoice(int32_t channel, int32_t group, int32_t entry);
int32_t SNDisChannel7Playing(int32_t ignored);
