#include "sound/wave_format.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "host/audio.h"

namespace {

// KSDATAFORMAT_SUBTYPE_PCM
constexpr uint8_t kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool DSLmatchTag(const uint8_t* p, const char* tag, size_t n) { return std::memcmp(p, tag, n) == 0; }

}  // namespace

WaveFormat DSLmakePcmFormat(int32_t channels, int32_t bits, int32_t rate) {
    WaveFormat f{};
    f.channels = uint16_t(channels);
    f.samplesPerSec = uint32_t(rate);
    f.bitsPerSample = uint16_t(bits);
    f.blockAlign = uint16_t((channels * bits + 7) / 8);
    f.avgBytesPerSec = uint32_t(f.blockAlign) * uint32_t(rate);
    if (channels <= 2) {
        f.formatTag = kWaveFormatPcm;
    } else {
        f.formatTag = kWaveFormatExtensible;
        f.extraSize = 22;
        f.validBitsPerSample = uint16_t(bits);
        f.channelMask = host::defaultChannelMask(channels);
        std::memcpy(f.subFormat, kSubtypePcm, 16);
    }
    return f;
}

bool DSLformatPlayable(const WaveFormat& f) {
    if (f.formatTag == kWaveFormatExtensible) {
        if (f.extraSize < 22 || std::memcmp(f.subFormat, kSubtypePcm, 16) != 0) return false;
    } else if (f.formatTag != kWaveFormatPcm) {
        return false;
    }
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.channels < 1 || f.channels > host::Audio::kMaxChannels) return false;
    if (f.samplesPerSec < uint32_t(host::Audio::kMinRate) || f.samplesPerSec > uint32_t(host::Audio::kMaxRate))
        return false;
    return f.blockAlign == (f.channels * f.bitsPerSample + 7) / 8;
}

bool DSLparseWave(std::span<const uint8_t> image, WaveImage& out) {
    const size_t size = image.size();
    const uint8_t* p = image.data();
    if (size < 12 || !DSLmatchTag(p, "RIFF", 4) || !DSLmatchTag(p + 8, "WAVE", 4)) return false;
    // Finds the first chunk with the tag from off; the body's offset and its size clamped to
    // the bytes present, and where the next chunk starts.
    auto walk = [&](size_t off, const char* tag, size_t& body, size_t& bodySize, size_t& next) {
        while (off + 8 <= size) {
            const uint64_t declared = gsx::readLE32(p + off + 4);
            body = off + 8;
            bodySize = size_t(std::min<uint64_t>(declared, size - body));
            next = size_t(std::min<uint64_t>(uint64_t(body) + declared, size));
            if (DSLmatchTag(p + off, tag, 4)) return true;
            off = next;
        }
        return false;
    };
    size_t fmtBody, fmtSize, afterFmt;
    if (!walk(12, "fmt ", fmtBody, fmtSize, afterFmt) || fmtSize < 16) return false;
    size_t dataBody, dataSize, afterData;
    if (!walk(afterFmt, "data", dataBody, dataSize, afterData)) return false;
    // The basic 18 bytes and at most 22 more as the extra size asks, never beyond the chunk.
    uint8_t raw[40] = {};
    const size_t extra = fmtSize >= 18 ? gsx::readLE16(p + fmtBody + 16) : 0;
    const size_t n = std::min<size_t>(18 + std::min<size_t>(extra, 22), fmtSize);
    std::memcpy(raw, p + fmtBody, n);
    WaveFormat& f = out.format;
    f = WaveFormat{};
    f.formatTag = gsx::readLE16(raw);
    f.channels = gsx::readLE16(raw + 2);
    f.samplesPerSec = gsx::readLE32(raw + 4);
    f.avgBytesPerSec = gsx::readLE32(raw + 8);
    f.blockAlign = gsx::readLE16(raw + 12);
    f.bitsPerSample = gsx::readLE16(raw + 14);
    f.extraSize = gsx::readLE16(raw + 16);
    f.validBitsPerSample = gsx::readLE16(raw + 18);
    f.channelMask = gsx::readLE32(raw + 20);
    std::memcpy(f.subFormat, raw + 24, 16);
    out.dataOffset = uint32_t(dataBody);
    out.dataLength = uint32_t(dataSize);
    return true;
}
