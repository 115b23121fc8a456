#pragma once
// The data scrambler: a keyed, reversible transform of a block in 32-bit words, run from
// the block's end to its start, with an 8-byte trailer (plain length, key-2 word) appended
// at the block's padded end. Archive entries whose flag bit 0 is set, and the save files,
// are stored this way. Both threads unscramble at once: the operations use only their
// arguments and the two key slots.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ScrambleKeySlot {
    int32_t mode;  // 0 given value, 1 hash of a name, 2 drawn from the clock
    uint32_t key;
};

// The mode of key 1 (key 2) after the call: 0, 1 and 2 set it; anything else (-1) only reads.
int32_t FPKsetKeyMode(int32_t mode);
int32_t FPKsetKeyMode2(int32_t mode);
// Sets key 1 (key 2) by its mode: mode 0 takes value, mode 1 the hash of name (its first 12
// bytes), mode 2 ignores both and draws a key from the clock.
void FPKsetKey(uint32_t value, const char* name = nullptr);
void FPKsetKey2(uint32_t value, const char* name = nullptr);
// The mode-1 name hash.
uint32_t FPKhashName(const char* name);

// Scrambled size of a plain length: padded to 4, plus the trailer.
inline uint64_t FPKscrambledSize(uint64_t plainLength) { return ((plainLength + 3) & ~uint64_t(3)) + 8; }

// Scrambles length bytes in a buffer that holds capacity bytes: 1 and length = the scrambled
// size, or 0 (nothing changed) when the buffer cannot hold it. Padding bytes are whatever
// the buffer holds.
int32_t FPKscramble(uint8_t* buffer, size_t capacity, uint32_t& length);
// Grows the block (zero padding) and scrambles it.
int32_t FPKscramble(std::vector<uint8_t>& block);
// Unscrambles n = length bytes in place: 1 and length = the plain length when the trailer's
// check passes, else 0 (the block may be transformed; length unchanged).
int32_t FPKunscramble(uint8_t* block, uint32_t& length);

// Start state: key 1 mode 0, key 2 mode 1, both keys 0.
void FPKinitScrambler();
// Start-up's key set-up: key 1 = the product's archive key, key 2 drawn from the clock.
void SYSsetupScramblerKeys();
// The product's archive key, derived from the constants in scramble_settings.h; the packer
// scrambles with the same key.
uint32_t FPKarchiveKey();
