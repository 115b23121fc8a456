#include "script/variables.h"

std::array<int32_t, kVarCount> gVarTable{};
