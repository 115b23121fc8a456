/*
 * Picks the blend loops for the running processor. At start-up the lower of the processor's best
 * set and the GSX_ISA cap goes into one atomic, which drawRows and scaledRows read on each call,
 * so a change by useIsa shows at their next call.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "compositor/blt_fast.h"
#include "platform/system/environment.h"

namespace blt {
namespace {

// GSX_ISA's cap on the instruction sets in use, if it names one.
Isa cap() {
    const char* v = std::getenv("GSX_ISA");
    if (v && std::strcmp(v, "sse2") == 0) return Isa::Sse2;
    if (v && std::strcmp(v, "avx2") == 0) return Isa::Avx2;
    return Isa::Avx512;
}

// Relies on Isa running from least to most capable: Avx512 asked of an AVX2 processor gives Avx2.
Isa held(Isa isa) { return isa < bestIsa() ? isa : bestIsa(); }

std::atomic<Isa> gIsa{held(cap())};
}  // namespace

Isa bestIsa() {
    // Also runs while gIsa is initialised, before main, so it readies the processor data itself.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return Isa::Sse2;
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? Isa::Avx512 : Isa::Avx2;
}

void useIsa(Isa isa) { gIsa = held(isa); }
Isa currentIsa() { return gIsa; }
const char* isaName(Isa isa) { return isa == Isa::Avx512 ? "AVX-512" : isa == Isa::Avx2 ? "AVX2" : "SSE2"; }

void announceIsa() {
    const char* v = std::getenv("GSX_ISA");
    SYSdebugOutHost("compositor: blends with %s (%s)\n", isaName(gIsa),
                    v && *v ? "held by GSX_ISA" : "the best the processor has");
}

DrawRows drawRows() {
    // One read, so both tests see the same set even if useIsa runs meanwhile.
    const Isa isa = gIsa;
    return isa == Isa::Avx512 ? drawRowsAvx512 : isa == Isa::Avx2 ? drawRowsAvx2 : drawRowsSse2;
}
ScaledRows scaledRows() {
    const Isa isa = gIsa;
    return isa == Isa::Avx512 ? scaledRowsAvx512 : isa == Isa::Avx2 ? scaledRowsAvx2 : scaledRowsSse2;
}

}  // namespace blt
