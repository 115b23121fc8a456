#include "sound/sound_hooks.h"

namespace {
constexpr std::array<int32_t, 4> kVoiceChannels = {0, 1, 2, 3};
constexpr SoundHooks kDefaultHooks = {
    .voiceChannels = []() -> const std::array<int32_t, 4>& { return kVoiceChannels; },
    .msgOptions = [] { return int32_t(0); },
    .pageRead = [] { return int32_t(0); },
    .musicFileKey = [](const char*) { return int32_t(0); },
};
}  // namespace

// Constant-initialised, so the engine may fill it before any other start-up code runs.
constinit SoundHooks gSoundHooks = kDefaultHooks;
SoundHooks SNDdefaultHooks() { return kDefaultHooks; }
