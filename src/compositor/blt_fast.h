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

// Each instruction set's loops, defined in its own file (blt_sse2.cpp, blt_avx2.cpp,
// blt_avx512.cpp); reached only where the processor has the set.
extern const DrawRows drawRowsSse2, drawRowsAvx2, drawRowsAvx512;
extern const ScaledRows scaledRowsSse2, scaledRowsAvx2, scaledRowsAvx512;

// The instruction sets in use, each including the ones before it: the best the processor
// reports, held to GSX_ISA=sse2 or GSX_ISA=avx2 if set. Tests may pin one (never above the
// processor's). AVX-512 (F and BW) runs the blend loops sixteen pixels a step; every other
// kernel takes its AVX2 form there.
enum class Isa { Sse2, Avx2, Avx512 };
Isa bestIsa();
void useIsa(Isa isa);
Isa currentIsa();
const char* isaName(Isa isa);
// Says on the debug output which set the blends use (once the engine's output is set up).
void announceIsa();
DrawRows drawRows();
ScaledRows scaledRows();

}  // namespace blt
