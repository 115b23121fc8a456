#pragma once
// The fast loops behind BLTdraw and BLTdrawScaled, chosen once by the processor's abilities.
#include <cstdint>

#include "compositor/blend.h"

namespace blt {

// h rows of w pixels: source rows sp bytes apart, destination rows dp bytes apart.
using DrawRows = void (*)(const Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w,
                          int32_t h);
// h rows of w pixels, destination row y reading source row s + rowOff[y] at byte offsets colOff.
using ScaledRows = void (*)(const Blend& b, uint32_t key, const uint8_t* s, const int64_t* rowOff,
                            const int32_t* colOff, uint8_t* d, int64_t dp, int32_t w, int32_t h);

void drawRowsSse2(const Blend&, uint32_t, const uint8_t*, int64_t, uint8_t*, int64_t, int32_t, int32_t);
void scaledRowsSse2(const Blend&, uint32_t, const uint8_t*, const int64_t*, const int32_t*, uint8_t*, int64_t, int32_t,
                    int32_t);
void drawRowsAvx2(const Blend&, uint32_t, const uint8_t*, int64_t, uint8_t*, int64_t, int32_t, int32_t);
void scaledRowsAvx2(const Blend&, uint32_t, const uint8_t*, const int64_t*, const int32_t*, uint8_t*, int64_t, int32_t,
                    int32_t);

// The loops in use: AVX2 when the processor has it, else SSE2. Tests may pin one.
enum class Isa { Sse2, Avx2 };
Isa bestIsa();
void useIsa(Isa isa);
Isa currentIsa();
DrawRows drawRows();
ScaledRows scaledRows();

}  // namespace blt
