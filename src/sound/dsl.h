#pragma once
// The sound-buffer layer: the device and its 32 numbered channels, each holding at most
// one sound buffer of the host audio. Every function takes any channel number; numbers
// outside 0..31 fail with the function's failure value.
#include <cstdint>
#include <span>
#include <string_view>

#include "sound/wave_format.h"

namespace host {
class Audio;
class Display;
}

inline constexpr int32_t kDslChannels = 32;
inline constexpr uint32_t kDslPlaying = 0x1000000;

struct DslChannel {
    char fileName[260];
    int32_t buffer;       // host audio buffer, 0 none
    uint32_t dataLength;  // bytes of sound data, also the buffer size
    uint32_t flags;       // kDslPlaying
    uint32_t dataOffset;
    WaveFormat format;
    int32_t wrapLength;        // frames; the sample counter is kept modulo it when above 0
    int32_t counterLoopStart;  // frames, -1 none
    int32_t counterLoopEnd;    // frames, -1 none
    int32_t loopStart;         // frames; where the loop region jumps back to (below 1: no jump)
    int32_t loopEnd;           // frames; above 0 makes DSLplay install the loop region
};

// 1 created, 0 failed (no owner window, no audio device, a format flag not in the table).
int32_t DSLcreate(const host::Display* owner, uint32_t formatFlag);
void DSLrelease();
bool DSLcreated();
// The primary format the flag selected (zero while not created).
const WaveFormat& DSLprimaryFormat();
// The owner window given to the last DSLcreate.
const host::Display* DSLowner();
// The host audio while created, else null.
host::Audio* DSLaudio();

int32_t DSLloadTable(int32_t ch, std::string_view fileName);
// An empty buffer of the channel's data length and format (set beforehand by the caller).
int32_t DSLcreateBuffer(int32_t ch);
uint32_t DSLwriteBuffer(int32_t ch, uint32_t offset, std::span<const uint8_t> src);
int32_t DSLplay(int32_t ch, uint32_t flags);
int32_t DSLstop(int32_t ch);
int32_t DSLgetStatus(int32_t ch, uint32_t* out = nullptr);
int32_t DSLsetVolume(int32_t ch, int32_t volume);
int32_t DSLsetPan(int32_t ch, int32_t pan);
int32_t DSLgetPosition(int32_t ch);
int32_t DSLstopAll();
int32_t DSLreleaseAll();

// The channel's record for its owner on the main thread; null outside 0..31.
DslChannel* DSLchannel(int32_t ch);
// Record fields that other threads change while the channel plays; each takes effect on
// the playing buffer at once.
void DSLsetWrapLength(int32_t ch, int32_t frames);
void DSLsetCounterLoop(int32_t ch, int32_t start, int32_t end);
void DSLsetLoopPoints(int32_t ch, int32_t start, int32_t end);
void DSLsetFileName(int32_t ch, std::string_view name);
// Sets the format and data length that DSLcreateBuffer will use.
void DSLsetChannelFormat(int32_t ch, const WaveFormat& format, uint32_t dataLength);
// Frames played as kept by the sample counter; -1 without a buffer.
int32_t DSLgetSampleCounter(int32_t ch);
int32_t DSLblockAlign(int32_t ch);
// The channel's host buffer (0 none), for the stream sinks that drive it directly.
int32_t DSLhostBuffer(int32_t ch);
