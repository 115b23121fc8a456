#pragma once
// What the sound manager calls of the rooms above it: the info-file key of a music path
// (save); the words it only reads are in sound/shared_state.h. The engine fills gSoundHooks
// at start; until then no path has a key.
#include <cstdint>

struct SoundHooks {
    // The info-file key whose name the music path (without its extension) begins, or 0; the
    // name of the entry found goes into name (empty when none).
    int32_t (*musicFileKey)(const char* path, char (&name)[32]);
};
extern SoundHooks gSoundHooks;
SoundHooks SNDdefaultHooks();
