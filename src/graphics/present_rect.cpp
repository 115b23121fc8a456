#include "graphics/frame_services.h"

#include "graphics/graphics_state.h"

// The present marks a real failure itself; with drawing off it shows nothing and that is no
// failure, so nothing more is marked here.
int32_t DXGLpresentRect(const host::Rect* rect) { return DXGLpresent(gGraphics.backPage, rect, rect ? 1 : 0); }
