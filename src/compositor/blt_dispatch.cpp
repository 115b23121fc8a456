#include <atomic>

#include "compositor/blt_fast.h"

namespace blt {
namespace {
std::atomic<Isa> gIsa{bestIsa()};
}

Isa bestIsa() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? Isa::Avx2 : Isa::Sse2;
}

void useIsa(Isa isa) { gIsa = (isa == Isa::Avx2 && bestIsa() != Isa::Avx2) ? Isa::Sse2 : isa; }
Isa currentIsa() { return gIsa; }
DrawRows drawRows() { return gIsa == Isa::Avx2 ? &drawRowsAvx2 : &drawRowsSse2; }
ScaledRows scaledRows() { return gIsa == Isa::Avx2 ? &scaledRowsAvx2 : &scaledRowsSse2; }

}  // namespace blt
