#pragma once
// The present: the changed part of the back page to the screen, shifted by the shake offset.
#include <cstdint>

#include "compositor/rect.h"
#include "host/types.h"

extern host::Rect gPresentRects[16];
extern int32_t gPresentRectCount;
extern int32_t gPresentFailed;
// The screen shake offset (ScreenPos).
extern int32_t gScreenShakeX, gScreenShakeY;

// Records a rectangle this frame changed. Past the 16th, the last entry grows to cover it,
// so that nothing changed is left off the screen.
void DXGLaddPresentRect(const RECT& r);
// Sets the shake offset; a change repaints the whole page at the next drawn frame.
void DXGLsetScreenShake(int32_t x, int32_t y);
int32_t DXGLpresent(int32_t page, const RECT* rects, int32_t count);
void DXGLpresentInit();
