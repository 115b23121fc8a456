/*
 * Small functions on 32-bit integers that touch no state, so the same operands give the same
 * result wherever they run. Comparisons and logical operators return exactly 1 or 0.
 */
#pragma once
// What each operator computes, once: the operator handlers and the interpreter's own
// dispatch of them both use these.
#include <cstdint>

#include "common/arith.h"

namespace scr {

inline int32_t opIdentity(int32_t a) { return a; }
// Flips the bits, so 0 gives -1, where opLogNot gives 1.
inline int32_t opNot(int32_t a) { return ~a; }
inline int32_t opLogNot(int32_t a) { return a == 0 ? 1 : 0; }
inline int32_t opLe(int32_t a, int32_t b) { return int32_t(a <= b); }
inline int32_t opLt(int32_t a, int32_t b) { return int32_t(a < b); }
inline int32_t opGe(int32_t a, int32_t b) { return int32_t(a >= b); }
inline int32_t opGt(int32_t a, int32_t b) { return int32_t(a > b); }
inline int32_t opEq(int32_t a, int32_t b) { return int32_t(a == b); }
inline int32_t opNe(int32_t a, int32_t b) { return int32_t(a != b); }
inline int32_t opAnd(int32_t a, int32_t b) { return a & b; }
inline int32_t opXor(int32_t a, int32_t b) { return a ^ b; }
inline int32_t opOr(int32_t a, int32_t b) { return a | b; }
// Both operands are already computed when this runs, so nothing is short-circuited. For 2 and 1 it
// gives 1, while opAnd gives 0.
inline int32_t opLogAnd(int32_t a, int32_t b) { return int32_t(a != 0 && b != 0); }
inline int32_t opLogOr(int32_t a, int32_t b) { return int32_t(a != 0 || b != 0); }

}  // namespace scr
