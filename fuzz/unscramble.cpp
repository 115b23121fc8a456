// Unscrambles arbitrary bytes, and checks that scrambling them round-trips.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SYSsetupScramblerKeys();
    std::vector<uint8_t> block(data, data + size);
    uint32_t n = uint32_t(size);
    // n goes in as the block's size and comes back as the unscrambled length; a refusal is fine,
    // but success must not report more bytes than went in.
    if (FPKunscramble(block.data(), n) && n > size) std::abort();

    std::vector<uint8_t> plain(data, data + size);
    if (!FPKscramble(plain)) return 0;
    uint32_t len = uint32_t(plain.size());
    // len starts as the scrambled size and must come back as the original one.
    if (!FPKunscramble(plain.data(), len) || len != size || std::memcmp(plain.data(), data, size) != 0) std::abort();
    return 0;
}
