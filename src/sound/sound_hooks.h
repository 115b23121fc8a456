#pragma once
// What the sound manager reads of the rooms above it: the voice channels and the message
// option word of the message-window buttons (text), and whether the current page was read
// before (save), and the info-file key of a music path (save). The engine fills gSoundHooks at start; until then the
// voices play on channels 0..3, no option is set and no page was read.
#include <array>
#include <cstdint>

struct SoundHooks {
    const std::array<int32_t, 4>& (*voiceChannels)();
    int32_t (*msgOptions)();
    int32_t (*pageRead)();
    // The info-file key whose name the music path (without its extension) begins, or 0.
    int32_t (*musicFileKey)(const char* path);
};
extern SoundHooks gSoundHooks;
SoundHooks SNDdefaultHooks();
