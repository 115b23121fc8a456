#pragma once
// The current piece of music: the record the sound manager and the saves rely on, the
// cores that load, play and stop it and set its volume, and the music commands.
#include <cstdint>
#include <string_view>

#include "sound/sound_manager.h"

struct MusicState {
    char path[260];
    int32_t format;
    SndPlayRecord records[5];
    int32_t fileKey;
    int32_t kind;
    int32_t params[5];
    // The name of the info-file entry the record was found by: a save keeps it, so that a
    // load plays this music even where the running game registered other entries.
    char fileName[32];
};

// The channel in the play record of the current music format.
int32_t SNDmusicChannel();
int32_t SNDstopMusic(int32_t unused);
int32_t SNDsetMusicVolume(int32_t ch, int32_t left, int32_t right, int32_t mode);
// Each returns the format code the piece ended up with, 0 when nothing resolved.
int32_t SNDloadMusic(std::string_view name, int32_t ch);
int32_t SNDplayLoadedMusic(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left,
                           int32_t right);
int32_t SNDplayMusic(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left,
                     int32_t right);
void SNDbindMusicCommands();
