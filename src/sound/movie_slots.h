#pragma once
// The movie slots as the rest of the engine sees them.
#include <cstdint>

void MOVinit();
void MOVreleaseAll();
void MOVpushState();
void MOVpopState();
int32_t MOVpollEvents();
int32_t MOVanyActive();
void MOVclose(int32_t slot);
int32_t MOVfindBySurface(int32_t surface);
