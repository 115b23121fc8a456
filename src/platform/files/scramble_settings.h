#pragma once
// The product's scrambler constants, in one place. The runtime and the packer (gsxpack)
// both read them: archives and save files scrambled with one set can only be read with the
// same set, so change them only together with every stored file.
#include <cstdint>

namespace product {
// Archive key derivation: the seed is mixed with the two words by XORs, rotations and
// exchanges of bit groups (FPKarchiveKey).
inline constexpr uint32_t kArchiveKeySeed = 0x47535850;  // "GSXP"
inline constexpr uint32_t kArchiveKeyMixA = 0x9E3779B9;
inline constexpr uint32_t kArchiveKeyMixB = 0x7F4A7C15;

// The transform's constants.
inline constexpr uint32_t kScrambleHashStart = 0x811C9DC5;  // H0: start of the name hash
inline constexpr uint32_t kScrambleMul = 0x01000193;        // M: name hash and clock key
inline constexpr uint32_t kScrambleAdd = 0x6D2B79F5;        // A: name hash and clock key
inline constexpr uint32_t kScrambleShift = 7;               // S: 1..31
inline constexpr uint32_t kScrambleStep = 0x3B;             // D: position-term decrement per word
static_assert(kScrambleShift >= 1 && kScrambleShift <= 31 && kScrambleStep > 0);
}  // namespace product
