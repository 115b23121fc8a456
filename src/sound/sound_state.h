#pragma once
// The sound room's state in one record, with its start values; SNDresetState puts all of it
// back at once, so a table added here cannot be left out of a reset. The words other rooms set
// (shared_state.h) and the hooks stay apart.
#include <array>
#include <cstdint>

#include "common/zero_array.h"
#include "sound/movie_layer.h"
#include "sound/music.h"
#include "sound/sound_manager.h"
#include "sound/sys_voice.h"

struct SoundState {
    SndFormatLevels formatLevels = {4, 4, 4};
    SndMasterVolumes masterVolumes = {100, 100, 100, 100, 100, 100};
    std::array<SndChannelState, 32> channels{};
    MusicState music{};
    gsx::ZeroArray<std::array<SysVoiceEntry, 16>, 256> sysVoiceTable;  // 1.1 MB, made at the first use
    // The movie slots: main thread only; the layer composition takes a slot's lock (kept in
    // the movie layer) while it draws from the slot's target surface.
    std::array<MovieSlot, kMovieSlots> movieSlots{};
    // 1 while MOVclose runs (the window procedure then switches no display mode).
    int32_t movieClosing = 0;
};

extern SoundState gSound;

// Back to the start state (levels 4, masters 100, every channel empty, no music, no system
// voices, every movie closed). The game start calls it.
void SNDresetState();
