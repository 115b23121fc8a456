#pragma once
// The 1,008 numbered surface slots and the primitive operations on them. Every surface is
// 32 bits per pixel, bytes B, G, R, A, top row first; the host display converts at present.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "compositor/rect.h"
#include "compositor/surface_record.h"

struct DisplayMode {
    int32_t width = 0, height = 0, bitsPerPixel = 0;
    uint32_t flags = 0;  // 0x4 exclusive full screen, 0x100 emulation-only device
};

struct DisplayModeRec {
    int32_t width, height, refreshRate, bitsPerPixel;
};
constexpr int32_t kModeTableSize = 4096;

// Device.
int32_t DXGLinit(int32_t width, int32_t height, int32_t bits, uint32_t flags);
int32_t DXGLrelease();
int32_t DXGLcreateDevice(uint32_t flags);
int32_t DXGLsetDisplayMode(int32_t width, int32_t height, int32_t bits);
int32_t DXGLfindMode(int32_t width, int32_t height, int32_t bits);
int32_t DXGLcreatePrimary(int32_t width, int32_t height);
int32_t DXGLcreateBackBuffers(int32_t width, int32_t height);
int32_t DXGLreleaseAll();
// Shows the back page: the whole page (rects null or count 0) or count rectangles of it.
// 0 when the screen was lost.
int32_t DXGLpresent(int32_t page, const RECT* rects, int32_t count);

// Slots.
int32_t DXGLcreateSurf(int32_t n, int32_t width, int32_t height, uint32_t flags);
int32_t DXGLfreeSurf(int32_t n);
int32_t DXGLnewSurfSlot(int32_t n);
void DXGLsetSurfName(int32_t n, const char* name);
void DXGLsetRecName(SurfRec& rec, const char* name);
int32_t DXGLmapPage(int32_t n);
int32_t DXGLfillRect(int32_t n, const RECT* rect, uint32_t colour);
int32_t DXGLclipRect(RECT* adjusted, RECT* rect, const RECT* bound);
int32_t DXGLcopyRect(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key);
int32_t DXGLcopyRectEx(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key);

// Puts every table of the surface layer back in its start state (slots empty, no device).
void DXGLresetSurfaces();
