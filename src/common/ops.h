#pragma once
// The operation codes that many record commands share: 0 set, 1 or, 2 and-not, 3 and, 4 xor,
// 16 add, 17 subtract, 18 and 34 multiply, 19 signed divide, 20 signed remainder, 35
// unsigned divide. Any other code is a read, which each command does its own way.
#include <cstdint>

#include "common/arith.h"

namespace gsx {

inline bool isSharedOp(int32_t op) { return (op >= 0 && op <= 4) || (op >= 16 && op <= 20) || op == 34 || op == 35; }

// The new value; x unchanged for a code outside the set. signedDiv35 keeps the extended-draw
// parameters' rule, where 35 divides signed as 19 does.
inline int32_t applyOp(int32_t x, int32_t value, int32_t op, bool signedDiv35 = false) {
    switch (op) {
        case 0: return value;
        case 1: return x | value;
        case 2: return x & ~value;
        case 3: return x & value;
        case 4: return x ^ value;
        case 16: return wrapAdd(x, value);
        case 17: return wrapSub(x, value);
        case 18:
        case 34: return wrapMul(x, value);
        case 19: return safeDiv(x, value);
        case 20: return safeRem(x, value);
        case 35: return signedDiv35 ? safeDiv(x, value) : int32_t(safeUDiv(uint32_t(x), uint32_t(value)));
        default: return x;
    }
}

}  // namespace gsx
