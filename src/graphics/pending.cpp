// Stand-ins until the camera, the particles, the automatic display and the pointer state
// are built: no camera, no particles, nothing displayed automatically, no drawn pointer.
#include "graphics/cursor_draw.h"
#include "graphics/frame_services.h"

void DXGLsetFov(float) {}
void DXGLsetCamera(float, float, float, float, float, float, float) {}
void CHIPupdateAll() {}
void ADBupdate(int32_t) {}
int32_t DXGLcursorMarks(std::span<CursorMark, 2>) { return 0; }
