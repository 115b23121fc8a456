/*
 * Reads the headers of a WAV image into a format record and brings its samples into a form the
 * mixer can play. DSLparseWave copies no samples: it returns the record with the offset and length
 * of the data. DSLwaveToMixer works on a byte vector of such data and rewrites the record along
 * with it, so the two must be passed on together. DSLwaveRefusal is the gate in front of that
 * conversion, while DSLformatPlayable is the narrower test for formats that need none. The
 * functions share no state.
 */
#include "sound/wave_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/le.h"
#include "host/audio.h"

namespace {

// KSDATAFORMAT_SUBTYPE_PCM
constexpr uint8_t kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: the PCM one with its first byte 3.
constexpr uint8_t kSubtypeFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Compares exactly n bytes and knows no end of the image, so the caller must have checked that
// they are present.
bool DSLmatchTag(const uint8_t* p, const char* tag, size_t n) { return std::memcmp(p, tag, n) == 0; }

}  // namespace

WaveFormat DSLmakePcmFormat(int32_t channels, int32_t bits, int32_t rate) {
    // Zeroed first, so the basic form leaves with extraSize, mask and sub-format at 0.
    WaveFormat f{};
    f.channels = uint16_t(channels);
    f.samplesPerSec = uint32_t(rate);
    f.bitsPerSample = uint16_t(bits);
    // Rounded up to whole bytes: 2 channels of 16 bits give (32 + 7) / 8 = 4, and at 44100 Hz that
    // makes 176400 bytes a second.
    f.blockAlign = uint16_t((channels * bits + 7) / 8);
    f.avgBytesPerSec = uint32_t(f.blockAlign) * uint32_t(rate);
    if (channels <= 2) {
        f.formatTag = kWaveFormatPcm;
    } else {
        f.formatTag = kWaveFormatExtensible;
        // The 40-byte record less its 18 basic bytes: 2 for the valid bits, 4 for the mask, 16 for
        // the sub-format.
        f.extraSize = 22;
        f.validBitsPerSample = uint16_t(bits);
        f.channelMask = host::defaultChannelMask(channels);
        std::memcpy(f.subFormat, kSubtypePcm, 16);
    }
    return f;
}

bool DSLformatPlayable(const WaveFormat& f) {
    if (f.formatTag == kWaveFormatExtensible) {
        // An extension under 22 bytes cannot hold the whole sub-format, so its length is tested
        // before the bytes are compared.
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

namespace {

// Whether the samples are floats, from the tag or the extensible sub-format; false with
// why set when neither names PCM.
bool DSLsampleKind(const WaveFormat& f, bool& isFloat, std::string& why) {
    char buf[64];
    uint16_t tag = f.formatTag;
    if (tag == kWaveFormatExtensible) {
        if (f.extraSize < 22) {
            why = "extensible format without its sub-format";
            return false;
        }
        // The sub-format is mapped back to a plain tag, so both header forms go through the same
        // test below.
        if (std::memcmp(f.subFormat, kSubtypePcm, 16) == 0) {
            tag = kWaveFormatPcm;
        } else if (std::memcmp(f.subFormat, kSubtypeFloat, 16) == 0) {
            tag = kWaveFormatFloat;
        } else {
            std::snprintf(buf, sizeof buf, "extensible format of sub-format 0x%04X",
                          unsigned(gsx::readLE16(f.subFormat)));
            why = buf;
            return false;
        }
    }
    if (tag != kWaveFormatPcm && tag != kWaveFormatFloat) {
        std::snprintf(buf, sizeof buf, "format tag 0x%04X (compressed or not PCM)", unsigned(tag));
        why = buf;
        return false;
    }
    isFloat = tag == kWaveFormatFloat;
    return true;
}

// Rounds before clipping, and clips before the cast because converting an out-of-range double is
// undefined. A NaN would pass through the clamp, so callers filter it out first.
int16_t DSLclip16(double v) {
    const double r = std::nearbyint(v);
    return int16_t(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

std::string DSLwaveRefusal(const WaveFormat& f) {
    std::string why;
    bool isFloat = false;
    if (!DSLsampleKind(f, isFloat, why)) return why;
    const int32_t bits = f.bitsPerSample;
    // Each width here is a whole number of bytes, which lets the alignment test below divide by 8
    // without rounding: 2 channels of 24 bits need exactly 6.
    const bool bitsOk = isFloat ? bits == 32 || bits == 64 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!bitsOk) return std::to_string(bits) + "-bit " + (isFloat ? "float" : "integer") + " PCM";
    if (f.channels < 1 || f.channels > host::Audio::kMaxChannels) return std::to_string(f.channels) + " channels";
    if (f.samplesPerSec < uint32_t(host::Audio::kMinRate) || f.samplesPerSec > uint32_t(host::Audio::kMaxRate))
        return std::to_string(f.samplesPerSec) + " Hz";
    if (f.blockAlign != f.channels * bits / 8)
        return "block alignment " + std::to_string(f.blockAlign) + " for " + std::to_string(f.channels) +
               " channels of " + std::to_string(bits) + " bits";
    return {};
}

bool DSLwaveToMixer(WaveFormat& f, std::vector<uint8_t>& data) {
    if (!DSLwaveRefusal(f).empty()) return false;
    bool isFloat = false;
    std::string why;
    // The result can be ignored: the refusal test above has already run the same check, and the
    // call is repeated just to learn isFloat.
    DSLsampleKind(f, isFloat, why);
    const int32_t bytes = f.bitsPerSample / 8;
    // Taken now because f is replaced before the mask is needed again.
    const uint32_t mask = f.formatTag == kWaveFormatExtensible ? f.channelMask : 0u;
    if (!isFloat && bytes <= 2) {
        // Already the mixer's; an extensible header becomes the plain one where that suffices.
        if (f.channels <= 2) f = DSLmakePcmFormat(f.channels, f.bitsPerSample, int32_t(f.samplesPerSec));
        return true;
    }
    // Counts single samples, not blocks; the division drops a last sample that is cut short, so 7
    // bytes of 24-bit data give 2.
    const size_t count = data.size() / size_t(bytes);
    std::vector<uint8_t> out(count * 2);
    const uint8_t* p = data.data();
    for (size_t i = 0; i < count; ++i, p += bytes) {
        int16_t v;
        if (isFloat && bytes == 4) {
            const float x = std::bit_cast<float>(gsx::readLE32(p));
            // A NaN becomes silence. Full scale 1.0 scales to 32768 and is clipped to 32767.
            v = std::isnan(x) ? 0 : DSLclip16(double(x) * 32768.0);
        } else if (isFloat) {
            const double x = std::bit_cast<double>(uint64_t(gsx::readLE32(p)) | uint64_t(gsx::readLE32(p + 4)) << 32);
            v = std::isnan(x) ? 0 : DSLclip16(x * 32768.0);
        } else {
            // The sample moved to the top of 32 bits, then rounded to its top 16.
            uint32_t u = 0;
            // Little-endian bytes land at the top: a 24-bit sample uses shifts 8, 16 and 24, which
            // puts its sign bit at bit 31.
            for (int32_t b = 0; b < bytes; ++b) u |= uint32_t(p[b]) << (8 * (4 - bytes + b));
            // Adding half of the dropped part rounds, in 64 bits so that it cannot overflow. The
            // largest 24-bit sample, 0x7FFFFF, rounds up to 32768, hence the upper limit on the
            // next line; the lowest gives -32768 and needs none.
            const int64_t top = (int64_t(int32_t(u)) + 0x8000) >> 16;
            v = int16_t(std::min<int64_t>(top, 32767));
        }
        gsx::writeLE16(out.data() + i * 2, uint16_t(v));
    }
    f = DSLmakePcmFormat(f.channels, 16, int32_t(f.samplesPerSec));
    // A mask of 0 names no speakers, so the default one from DSLmakePcmFormat stays.
    if (mask && f.formatTag == kWaveFormatExtensible) f.channelMask = mask;
    data = std::move(out);
    return true;
}

bool DSLparseWave(std::span<const uint8_t> image, WaveImage& out) {
    const size_t size = image.size();
    const uint8_t* p = image.data();
    if (size < 12 || !DSLmatchTag(p, "RIFF", 4) || !DSLmatchTag(p + 8, "WAVE", 4)) return false;
    // Finds the first chunk with the tag from off; the body's offset and its size clamped to
    // the bytes present, and where the next chunk starts.
    auto walk = [&](size_t off, const char* tag, size_t& body, size_t& bodySize, size_t& next) {
        // Eight bytes must remain for a tag and a size. Each pass moves on by at least those
        // eight, so the loop ends even on chunks of size 0.
        while (off + 8 <= size) {
            const uint64_t declared = gsx::readLE32(p + off + 4);
            body = off + 8;
            bodySize = size_t(std::min<uint64_t>(declared, size - body));
            // Added in 64 bits, so a huge declared size cannot wrap round to an earlier offset; it
            // lands on the end of the image and stops the walk.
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
    // A 16-byte body copies 16 bytes, and one of 40 with an extra size of 22 copies all 40. What
    // is not copied stays 0 in raw.
    const size_t n = std::min<size_t>(18 + std::min<size_t>(extra, 22), fmtSize);
    std::memcpy(raw, p + fmtBody, n);
    WaveFormat& f = out.format;
    // The output is first touched here, so a failed parse leaves the caller's record as it was.
    f = WaveFormat{};
    f.formatTag = gsx::readLE16(raw);
    f.channels = gsx::readLE16(raw + 2);
    f.samplesPerSec = gsx::readLE32(raw + 4);
    f.avgBytesPerSec = gsx::readLE32(raw + 8);
    f.blockAlign = gsx::readLE16(raw + 12);
    f.bitsPerSample = gsx::readLE16(raw + 14);
    // Kept as declared even if the chunk held fewer bytes; the missing part of the sub-format then
    // reads as zeros and matches neither known kind.
    f.extraSize = gsx::readLE16(raw + 16);
    f.validBitsPerSample = gsx::readLE16(raw + 18);
    f.channelMask = gsx::readLE32(raw + 20);
    std::memcpy(f.subFormat, raw + 24, 16);
    out.dataOffset = uint32_t(dataBody);
    out.dataLength = uint32_t(dataSize);
    return true;
}
