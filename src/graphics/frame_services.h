#pragma once
// What the platform calls of the graphics subsystem: the device, the draw pass and the present.
#include <cstdint>

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "host/types.h"

extern int32_t gRedrawAll;
extern host::Rect gPresentRects[16];
extern int32_t gPresentRectCount;
extern int32_t gPresentFailed;

void DXGLsetFov(float fov);
void DXGLsetCamera(float x, float y, float z, float distance, float yaw, float pitch, float roll);
void DXGLbuildDrawList();
void DXGLsortDrawList();
int32_t DXGLdrawBaseLayers();
int32_t DXGLdrawLayers(uint32_t flags);
int32_t DXGLdrawCursor(uint32_t flags);
void DXGLclearDirty();
// Presents one rectangle of the back page (the whole page when rect is null).
int32_t DXGLpresentRect(const host::Rect* rect);
void CHIPupdateAll();
void ADBupdate(int32_t slot);
