#pragma once
// Script variables named by a base and an offset, as the simulation commands address them:
// read only inside the table (0 outside), never written outside it, whatever the sum.
#include <cstdint>

#include "script/variables.h"
#include "script/script_state.h"

inline bool SLGvarInside(int64_t v) { return v >= 0 && v < kVarCount; }
inline int32_t SLGgetVar(int64_t base, int64_t offset = 0) {
    const int64_t v = base + offset;
    return SLGvarInside(v) ? gScript.vars[size_t(v)] : 0;
}
inline void SLGsetVar(int64_t base, int64_t offset, int32_t value) {
    const int64_t v = base + offset;
    if (SLGvarInside(v)) gScript.vars[size_t(v)] = value;
}
inline void SLGsetVar(int64_t var, int32_t value) { SLGsetVar(var, 0, value); }
