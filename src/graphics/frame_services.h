#pragma once
// What the platform calls of the graphics subsystem: the device, the draw pass and the present.
#include <cstdint>

#include "host/types.h"

extern int32_t gRedrawAll;
extern host::Rect gPresentRects[16];
extern int32_t gPresentRectCount;
extern int32_t gPresentFailed;

int32_t DXGLinit(int32_t width, int32_t height, int32_t bits, uint32_t flags);
void DXGLrelease();
void DXGLsetFov(float fov);
void DXGLsetCamera(float x, float y, float z, float distance, float yaw, float pitch, float roll);
int32_t DXGLloadSurf(int32_t surface, const char* name);
int32_t DXGLcreateSurf(int32_t surface, int32_t width, int32_t height);
void DXGLbuildDrawList();
void DXGLsortDrawList();
int32_t DXGLdrawBaseLayers();
int32_t DXGLdrawLayers(uint32_t flags);
int32_t DXGLdrawCursor(uint32_t flags);
void DXGLclearDirty();
// Presents the back page: the listed rectangles, or the whole page when rects is null.
int32_t DXGLpresent(int32_t backPage, const host::Rect* rects, int32_t count);
int32_t DXGLpresentRect(const host::Rect* rect);
void CHIPupdateAll();
void ADBupdate(int32_t slot);
