#include "sound/sound_hooks.h"

namespace {
constexpr SoundHooks kDefaultHooks = {
    .musicFileKey =
        [](const char*, char (&name)[32]) {
            name[0] = 0;
            return int32_t(0);
        },
};
}  // namespace

// Constant-initialised, so the engine may fill it before any other start-up code runs.
constinit SoundHooks gSoundHooks = kDefaultHooks;
SoundHooks SNDdefaultHooks() { return kDefaultHooks; }
