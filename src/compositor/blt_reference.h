#pragma once
// The plain scalar kernels, written straight from the formulas: one pixel at a time, every
// position checked. They stay as the reference the fast kernels are tested against.
#include "compositor/blt.h"

int32_t BLTdrawRef(const BltCall& call);
int32_t BLTdrawScaledRef(const BltCall& call);
