#pragma once
// The movie slot locks as the layer composition sees them. The movie layer (a room above)
// fills these at its init; by default no surface belongs to a movie.
#include <cstdint>

struct MovieLockHooks {
    int32_t (*findBySurface)(int32_t surface);  // the slot playing with that target surface, or -1
    void (*lock)(int32_t slot);
    void (*unlock)(int32_t slot);
};
extern MovieLockHooks gMovieLockHooks;
