// Stand-ins until the draw list, the cursor and the particles are built: nothing is drawn
// but the back page itself.
#include "graphics/frame_services.h"

int32_t gRedrawAll = 0;
host::Rect gPresentRects[16];
int32_t gPresentRectCount = 0;
int32_t gPresentFailed = 0;

void DXGLsetFov(float) {}
void DXGLsetCamera(float, float, float, float, float, float, float) {}
void DXGLbuildDrawList() {}
void DXGLsortDrawList() {}
int32_t DXGLdrawBaseLayers() { return gRedrawAll; }
int32_t DXGLdrawLayers(uint32_t) { return 0; }
int32_t DXGLdrawCursor(uint32_t) { return 0; }
void DXGLclearDirty() {}
void CHIPupdateAll() {}
void ADBupdate(int32_t) {}
