#pragma once
// What the engine calls of the graphics subsystem: the device, the draw pass and the present.
#include <cstdint>

#include "graphics/auto_display.h"
#include "graphics/camera.h"
#include "graphics/chips.h"
#include "graphics/cursor_draw.h"
#include "graphics/draw_list.h"
#include "graphics/image_load.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "host/types.h"


// Presents one rectangle of the back page (the whole page when rect is null).
int32_t DXGLpresentRect(const host::Rect* rect);
