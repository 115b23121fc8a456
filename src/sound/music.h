#pragma once
// The current piece of music: the record the sound manager and the saves rely on, and the
// cores that stop it and set its volume.
#include <cstdint>

#include "sound/sound_manager.h"

struct MusicState {
    char path[260];
    int32_t format;
    SndPlayRecord records[5];
    int32_t fileKey;
    int32_t kind;
    int32_t params[5];
};

extern MusicState gMusic;

void SNDinitMusic();
// The channel in the play record of the current music format.
int32_t SNDmusicChannel();
int32_t SNDstopMusic(int32_t unused);
int32_t SNDsetMusicVolume(int32_t ch, int32_t left, int32_t right, int32_t mode);
