#pragma once
// The script sound manager: which file a sound name means (by the format level of its
// class), what each channel holds and was played with, and the master volumes of sound
// effects, voices and music. Channel numbers outside 0..31 make every core do nothing.
#include <array>
#include <cstdint>
#include <string_view>

// Format codes, also used by the music record and the saves.
enum : int32_t { kSndNone = 0, kSndDA = 1, kSndMidi = 2, kSndWave = 3, kSndOgg = 4 };

struct SndPlayRecord {
    int32_t channel, loopStart, loopEnd, left, right;
};
static_assert(sizeof(SndPlayRecord) == 20);

struct SndChannelState {
    char name[260];  // resolved path of the last sound put on the channel
    int32_t format;
    SndPlayRecord records[5];  // by format code; left and right as given, before the masters
};

struct SndFormatLevels {
    int32_t voice, soundEffect, music;
};
// Voice left, voice right, sound-effect left, sound-effect right, music left, music right.
using SndMasterVolumes = std::array<int32_t, 6>;


// A name whose file-name part begins with "SE" (any case) is a sound effect.
bool SNDisSoundEffect(std::string_view name);
// Resolves a sound name for a level: the format code of the file found (0 none) and its
// path. Unresolved non-empty names are reported to the debug output.
int32_t SNDresolveSound(std::string_view name, int32_t level, char (&path)[260]);

int32_t SNDplayPcm(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
// Forgets which sound each channel last loaded (SNDresetState's part kept beside the loader).
void SNDforgetLoadedNames();
int32_t SNDloadPcm(std::string_view name, int32_t ch);
int32_t SNDplayLoadedPcm(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left,
                         int32_t right);
int32_t SNDstopChannel(int32_t ch);
int32_t SNDsetChannelVolume(int32_t ch, int32_t left, int32_t right, int32_t mode);
// Places are variable indices; those outside the variable table read 0 and take nothing.
void SNDsetFormatLevels(int32_t mode, int32_t ignored, int32_t voiceVar, int32_t seVar, int32_t musicVar);
int32_t SNDsetSeMaster(int32_t left, int32_t right);
int32_t SNDsetVoiceMaster(int32_t left, int32_t right);
int32_t SNDsetBgmMaster(int32_t left, int32_t right);
int32_t SNDisVoicePlaying(int32_t slot);

// What the script commands do once their arguments are read and the replay guard passed.
void SNDcmdSndInit();
void SNDcmdPcmStop(int32_t ch);
void SNDcmdPcmGetPos(int32_t ch, int32_t var);

// Helpers shared with the music cores.
// master x value / 100 in wrapping 32-bit arithmetic, truncated toward zero.
int32_t SNDscale(int32_t master, int32_t value);
// A volume request for the sound NAME whose play record is REC, asked on channel CH: LEFT and
// RIGHT (scaled by the record's when MODE's low digit is 1), which REC keeps when MODE is
// below 0, under the masters (the music's when CH is the music's channel, else those of the
// name's class). Returns the levels under the masters.
struct SndLevels {
    int32_t left, right;
};
SndLevels SNDvolumeRequest(int32_t ch, std::string_view name, SndPlayRecord& rec, int32_t left, int32_t right,
                           int32_t mode);
// Plays the wave buffer a channel holds: counter wrapping at its length, no counter loop,
// the loop points, levels already scaled by the masters; looping when loopStart >= 0.
bool SNDstartWave(int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
// The path with its extension replaced ('.' kept; an empty extension drops it).
void SNDreplaceExt(char (&path)[260], std::string_view ext);
