// The movie slots as the rest of the engine sees them while no movie layer exists: every
// slot closed, so nothing plays and nothing changes the picture.
#include "sound/movie_slots.h"

void MOVinit() {}
void MOVreleaseAll() {}
void MOVpushState() {}
void MOVpopState() {}
int32_t MOVpollEvents() { return 0; }
int32_t MOVanyActive() { return 0; }
void MOVclose(int32_t) {}
int32_t MOVfindBySurface(int32_t) { return -1; }
