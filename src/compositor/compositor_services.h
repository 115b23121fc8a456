#pragma once
// Builds the draw-mode table.
#include <cstdint>
int32_t BLTinit();
