#pragma once
// What the sound manager reads of rooms that are not built yet: the voice channels and the
// message option word of the message-window buttons, whether the current page was read
// before, the fast random generator and the movie layer's release and init.
#include <array>
#include <cstdint>

#include "platform/random.h"
#include "sound/movie_layer.h"

extern std::array<int32_t, 4> gVoiceChannels;
extern int32_t gMsgOptions;
extern int32_t gPageRead;

