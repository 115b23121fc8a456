#pragma once
// Particle chips: emitters and their particles, 102 words each, moved in 8.8 fixed-point
// world units, projected through the camera and shown as characters.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct ChipRec {
    int32_t w[102];  // word 0 own number, 1 key (the emitter's number); see chips.cpp
};
static_assert(sizeof(ChipRec) == 408 && std::is_standard_layout_v<ChipRec>);
static_assert(offsetof(ChipRec, w) == 0);

inline constexpr int32_t kChipRecords = 4096;
inline constexpr int32_t kChipWords = 102;

using ChipHandler = int32_t (*)(int32_t chip);
inline constexpr int32_t kChipHandlers = 10;
extern const std::array<ChipHandler, kChipHandlers> gChipHandlerTable;

int32_t CHIPallocRec(int32_t key);
// Word 1 of record n was written from outside the chip code (ChipPrm): the walk to a free
// record trusts no key it saw before.
void CHIPkeyWritten(int32_t n);
int32_t CHIPfree(int32_t n);
int32_t CHIPallocChar(int32_t emitter);
void CHIPinitView();
void CHIPapplyCamera(int32_t chip);
int32_t CHIPproject(int32_t chip);
void CHIPmove(int32_t chip);
int32_t CHIPupdateAll();
// The particle work done since the program began: spawns tried, failed ones included (each
// copies and clears a record), and records stepped past one by one finding the next free one.
int64_t CHIPworkDone();
// Creates an emitter of kind 0 (sprites), 1 (sparks), 2 (flickering sprites) or a bare one;
// its number, 0 when no record is free.
int32_t CHIPcreate(int32_t kind, int32_t start, int32_t perChip, int32_t end, int32_t surface, int32_t size);
// term(R; a, b, c) of the motion chain: R times the factors the axis byte selects, in 64 bits.
int32_t CHIPterm(int32_t r, uint32_t axisByte, int32_t a, int32_t b, int32_t c);
// Puts the chip tables in their start state (no characters are touched).
void CHIPreset();

// The page snapshot's chip: the first emitter numbered after itself, or zeros (408 bytes).
void CHIPwriteSnapRecord(uint8_t* out);
// Brings a stored emitter back in a new record and runs its step count of updates (at most
// 4,096) so its particles are in flight again; a record without an emitter key brings none.
void CHIPreadSnapRecord(const uint8_t* in);
