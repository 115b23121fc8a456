/*
 * Scrambles and unscrambles byte blocks in place, 32-bit little-endian word by word, with a
 * running state that depends on the words already handled. Two key slots in gPlatform are shared
 * by all calls: slot 0 drives the transform, slot 1 is only stored in the trailer behind the data,
 * next to the plain length. A reader therefore needs just slot 0's key, which must be set before
 * either direction runs and be the same in both.
 */
#include "platform/files/scrambler.h"

#include <chrono>
#include <ctime>

#include "common/le.h"
#include "platform/files/mount.h"
#include "platform/files/scramble_settings.h"
#include "platform/platform_state.h"

using namespace product;


namespace {

// A mode outside 0..2 changes nothing, so passing -1 just asks for the current one.
int32_t setMode(ScrambleKeySlot& slot, int32_t mode) {
    if (mode >= 0 && mode <= 2) slot.mode = mode;
    return slot.mode;
}

uint32_t clockKey() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const uint32_t ms = uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const uint32_t year = uint32_t(tm.tm_year + 1900), month = uint32_t(tm.tm_mon + 1), dow = uint32_t(tm.tm_wday);
    const uint32_t day = uint32_t(tm.tm_mday), hour = uint32_t(tm.tm_hour), minute = uint32_t(tm.tm_min);
    const uint32_t second = uint32_t(tm.tm_sec);
    return (second * minute) * kScrambleMul - (year + ms + day * month + hour * dow) * kScrambleMul + kScrambleAdd;
}

// The slot's mode picks the source, so the mode must be set first: 0 takes value, 1 hashes name, 2
// ignores both arguments.
void setKey(ScrambleKeySlot& slot, uint32_t value, const char* name) {
    switch (slot.mode) {
        case 0: slot.key = value; break;
        case 1: slot.key = FPKhashName(name ? name : ""); break;
        case 2: slot.key = clockKey(); break;
        default: break;
    }
}

// One step of the running state, shared by both directions.
inline uint32_t nextState(uint32_t s, uint32_t e, uint32_t w) {
    return ((s + e) << kScrambleShift) ^ ((s - w) >> kScrambleShift);
}

// Both directions walk the words from the end, the running state following the plain word.
// Out of line, so the fuzz builds can leave the loop out of their coverage callbacks (a save
// image is ten megabytes).
[[gnu::noinline]] void transform(uint8_t* block, uint32_t n, bool unscramble) {
    const uint32_t k = gPlatform.scrambleKeys[0].key;
    uint32_t s = k, e = (n - 4) + k;
    for (uint32_t off = n; off >= 4; off -= 4) {
        uint8_t* p = block + off - 4;
        const uint32_t x = gsx::readLE32(p);
        // Undoes (s ^ w) + e in reverse order. With k = 0, n = 8 and last word 1, s is 0 and e is
        // 4, so 5 is stored; reading gives (5 - 4) ^ 0 = 1. Both directions then feed the same
        // plain w to nextState and stay in step.
        const uint32_t w = unscramble ? (x - e) ^ s : x;
        gsx::writeLE32(p, unscramble ? w : (s ^ w) + e);
        s = nextState(s, e, w);
        e -= kScrambleStep;
    }
}

}  // namespace

int32_t FPKsetKeyMode(int32_t mode) { return setMode(gPlatform.scrambleKeys[0], mode); }
int32_t FPKsetKeyMode2(int32_t mode) { return setMode(gPlatform.scrambleKeys[1], mode); }
void FPKsetKey(uint32_t value, const char* name) { setKey(gPlatform.scrambleKeys[0], value, name); }
void FPKsetKey2(uint32_t value, const char* name) { setKey(gPlatform.scrambleKeys[1], value, name); }

uint32_t FPKhashName(const char* name) {
    uint32_t h = kScrambleHashStart;
    for (int i = 0; i < 12 && name[i] != '\0'; ++i) {
        // Bytes are sign-extended: 0x83 enters as 0xFFFFFF83. An unsigned widening would change
        // the hash of double-byte names.
        const uint32_t c = uint32_t(int32_t(int8_t(name[i])));
        h = c - h * (c + kScrambleMul) + kScrambleAdd;
    }
    return h;
}

int32_t FPKscramble(uint8_t* buffer, size_t capacity, uint32_t& length) {
    const uint64_t total = FPKscrambledSize(length);
    if (total > capacity || total > UINT32_MAX) return 0;
    const uint32_t padded = uint32_t(total - 8);
    gsx::writeLE32(buffer + padded, length);
    // This last word is transformed first, so a different slot 1 key alters the state for all the
    // words before it.
    gsx::writeLE32(buffer + padded + 4, gPlatform.scrambleKeys[1].key);
    transform(buffer, uint32_t(total), false);
    length = uint32_t(total);
    return 1;
}

int32_t FPKscramble(std::vector<uint8_t>& block) {
    if (block.size() > UINT32_MAX - 11) return 0;
    uint32_t length = uint32_t(block.size());
    block.resize(size_t(FPKscrambledSize(length)), 0);
    return FPKscramble(block.data(), block.size(), length);
}

int32_t FPKunscramble(uint8_t* block, uint32_t& length) {
    const uint32_t n = length;
    if (n < 8 || n % 4 != 0) return 0;
    // Works in place before the length can be checked: on a mismatch the block is already changed,
    // while length keeps its old value.
    transform(block, n, true);
    // In 64 bits: a lying length near 4 GiB must not wrap round to match.
    const uint64_t plain = gsx::readLE32(block + n - 8);
    if (FPKscrambledSize(plain) != n) return 0;
    length = uint32_t(plain);
    return 1;
}

void FPKinitScrambler() {
    gPlatform.scrambleKeys[0] = {0, 0};
    gPlatform.scrambleKeys[1] = {1, 0};
}

namespace {
constexpr uint32_t rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
// Exchanges the two bytes of each half word, then the two halves.
constexpr uint32_t swapGroups(uint32_t x) {
    // 0x11223344 becomes 0x22114433 here and 0x44332211 after the halves change places.
    x = ((x & 0x00FF00FFu) << 8) | ((x >> 8) & 0x00FF00FFu);
    return (x << 16) | (x >> 16);
}
}  // namespace

uint32_t FPKarchiveKey() {
    uint32_t k = kArchiveKeySeed ^ kArchiveKeyMixA;
    k = rotl(k, 13);
    k = swapGroups(k) ^ kArchiveKeyMixB;
    k = rotl(k, 7) ^ (k >> 11);
    // Exchanges the two halves of each byte, 0x12345678 to 0x21436587, before the last XOR.
    k = ((k & 0x0F0F0F0Fu) << 4 | (k >> 4 & 0x0F0F0F0Fu)) ^ kArchiveKeyMixA;
    return k;
}

// Slot 1 gets only its mode here; its key stays as it was until FPKsetKey2 draws one from the
// clock.
void SYSsetupScramblerKeys() {
    FPKsetKeyMode(0);
    FPKsetKey(FPKarchiveKey());
    FPKsetKeyMode2(2);
}
