#pragma once
// Small sound files written by the tests themselves.
#include <cstdint>
#include <string>

namespace testwavs {

// A mono 16-bit 44.1 kHz WAV of `bytes` bytes of silence.
inline std::string silentWav(uint32_t bytes) {
    const auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
        return s;
    };
    return "RIFF" + le(36 + bytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) +
           le(2, 2) + le(16, 2) + "data" + le(bytes, 4) + std::string(bytes, '\0');
}

// A mono 16-bit WAV of `seconds` seconds at `rate`, sample i being sample(i).
template <class Sample>
std::string monoWav(int seconds, uint32_t rate, Sample sample) {
    const uint32_t bytes = uint32_t(seconds) * rate * 2;
    std::string w = "RIFF";
    auto le32 = [&](uint32_t v) { w += {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [&](uint16_t v) { w += {char(v), char(v >> 8)}; };
    le32(36 + bytes);
    w += "WAVEfmt ";
    le32(16), le16(1), le16(1), le32(rate), le32(rate * 2), le16(2), le16(16);
    w += "data";
    le32(bytes);
    for (uint32_t i = 0; i < bytes / 2; ++i) le16(uint16_t(sample(i)));
    return w;
}

}  // namespace testwavs
