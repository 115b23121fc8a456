#pragma once
// The PCM format record of a sound buffer, and the RIFF walk that finds it in a WAV image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A format record as WAV files store it (the 18-byte basic form, extended to 40 bytes for
// more than two channels).
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    uint16_t validBitsPerSample;
    uint32_t channelMask;
    uint8_t subFormat[16];
};
static_assert(sizeof(WaveFormat) == 40);
static_assert(offsetof(WaveFormat, samplesPerSec) == 4 && offsetof(WaveFormat, blockAlign) == 12);
static_assert(offsetof(WaveFormat, extraSize) == 16 && offsetof(WaveFormat, channelMask) == 20);
static_assert(offsetof(WaveFormat, subFormat) == 24);

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// Fills a format for 16-bit (or 8-bit) PCM of the given rate and channels: the basic form up
// to two channels, the extensible form with the usual speaker mask above (0x33 for 4, 0x3F
// for 6, 0xFF for 8 channels; host::defaultChannelMask).
WaveFormat DSLmakePcmFormat(int32_t channels, int32_t bits, int32_t rate);

// Whether the mixer can play the format: PCM (plain or extensible), 8 or 16 bits, 1 to 8
// channels, 100 to 200,000 Hz, and a block alignment that matches.
bool DSLformatPlayable(const WaveFormat& f);

// Why the loader refuses a WAV's format, naming it ("format tag 0x0002", "12-bit integer
// PCM", "9 channels"); empty when DSLwaveToMixer takes it: integer PCM of 8, 16, 24 or 32
// bits or float PCM of 32 or 64 bits, plain or extensible, 1 to 8 channels, 100 to
// 200,000 Hz, and a block alignment that matches.
std::string DSLwaveRefusal(const WaveFormat& f);

// The samples in the form the mixer plays: 8- and 16-bit data as they stand, the others
// converted to 16 bits (the top 16 bits of an integer sample, a float one scaled by 32768,
// rounded and clipped), with the format changed to match and the speakers kept. False,
// with data untouched, when DSLwaveRefusal refuses the format.
bool DSLwaveToMixer(WaveFormat& f, std::vector<uint8_t>& data);

struct WaveImage {
    WaveFormat format{};
    uint32_t dataOffset = 0;  // of the "data" chunk's body in the image
    uint32_t dataLength = 0;  // bytes of it present in the image
};

// The RIFF walk: "RIFF" and "WAVE", the first "fmt " chunk, then from the chunk after it
// the first "data" chunk. Chunk sizes are clamped to the bytes present: a chunk that runs
// past the end ends the walk, except that a "data" body cut short keeps the bytes present.
// False when either chunk is missing or the "fmt " body is shorter than 16 bytes.
bool DSLparseWave(std::span<const uint8_t> image, WaveImage& out);
