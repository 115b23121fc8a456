/*
 * Draws numbers from two independent generators. The fast one keeps its whole state in
 * gPlatform.randState, and each tempered step is both the next state and the source of the draw.
 * The other keeps 624 words here, hands them out one at a time and renews them all together once
 * they are used up.
 */
#include "platform/system/random.h"

#include <array>
#include <cmath>
#include <ctime>

#include "host/host.h"
#include "platform/platform_state.h"


namespace {

// An index of 0 to 623 is the next word to hand out; 624 means all are used, so the next call
// renews them.
struct MtState {
    std::array<uint32_t, 624> mt{};
    uint32_t index = 625;  // not yet seeded
};
MtState gMt;

uint32_t temper(uint32_t s) {
    s ^= s >> 11;
    s ^= (s << 7) & 0x9D2C5680u;
    s ^= (s << 15) & 0xEFC60000u;
    s ^= s >> 18;
    return s;
}

uint32_t nextState(uint32_t s) { return temper(s * 1103515245u + 12345u); }

}  // namespace

uint32_t SYSclockSeed() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    const uint32_t ms = host::installed() ? uint32_t(host::clock().nowMs()) : uint32_t(now * 1000);
    return uint32_t(t.tm_year + 1900) + ms + uint32_t(t.tm_mday) * uint32_t(t.tm_mon + 1) +
           uint32_t(t.tm_hour) * uint32_t(t.tm_wday) - uint32_t(t.tm_sec) * uint32_t(t.tm_min);
}

void SYSseedRandom(uint32_t seed) { gPlatform.randState = seed; }

uint32_t SYSrandom(uint32_t n) {
    const uint32_t s = nextState(gPlatform.randState);
    gPlatform.randState = s;
    // The new state is already stored, so the inner draw takes a second step: the first gives the
    // high 16 bits, the second the low 16.
    if (n > 65536u) return ((s & 0xFFFF0000u) + SYSrandom(65536u)) % n;
    if (n == 0) return 0;
    return (s >> 16) % n;
}

void SYSrandomSkip(uint64_t draws) {
    uint32_t s = gPlatform.randState;
    for (uint64_t i = 0; i < draws; ++i) s = nextState(s);
    gPlatform.randState = s;
}

void SYSmtSeed(uint32_t seed) {
    gMt.mt[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) gMt.mt[i] = 1812433253u * (gMt.mt[i - 1] ^ (gMt.mt[i - 1] >> 30)) + i;
    gMt.index = 624;
}

uint32_t SYSmtNext() {
    if (gMt.index >= 624) {
        if (gMt.index > 624) SYSmtSeed(5489u);
        // Renewed in place and in order: from i = 227 on, (i + 397) % 624 reads words this pass
        // has already renewed, mt[0] first.
        for (uint32_t i = 0; i < 624; ++i) {
            const uint32_t y = (gMt.mt[i] & 0x80000000u) | (gMt.mt[(i + 1) % 624] & 0x7FFFFFFFu);
            gMt.mt[i] = gMt.mt[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        gMt.index = 0;
    }
    return temper(gMt.mt[gMt.index++]);
}

void SYSmtSeedCount(uint32_t seed) { SYSmtSeed(seed); }
void SYSmtSeedTime() { SYSmtSeedCount(SYSclockSeed()); }

uint32_t SYSmtRandom(uint32_t n) {
    const uint32_t v = SYSmtNext();
    return n == 0 ? 0 : v % n;
}
