#pragma once
// The engine's rectangle: {left, top, right, bottom}, 32-bit signed, right and bottom
// exclusive, as every caller of the surface and kernel layers passes it.
#include "host/types.h"

using RECT = host::Rect;
