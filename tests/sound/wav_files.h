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

}  // namespace testwavs
