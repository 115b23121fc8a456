#include "script/variables.h"

std::array<int32_t, kVarCount> gVarTable{};
std::array<int32_t, size_t(kTaskCount) * kLocalCount> gCharLocals{};
