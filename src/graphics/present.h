#pragma once
// The present: the changed part of the back page to the screen, shifted by the shake offset.
#include <cstdint>

#include "compositor/rect.h"
#include "host/types.h"

// Records a rectangle this frame changed. Past the 16th, the last entry grows to cover it,
// so that nothing changed is left off the screen.
void DXGLaddPresentRect(const RECT& r);
// Sets the shake offset; a change repaints the whole page at the next drawn frame.
void DXGLsetScreenShake(int32_t x, int32_t y);
int32_t DXGLpresent(int32_t page, const RECT* rects, int32_t count);
// Whether the run about to be composed onto target hands its bands ahead; from then on the
// rows handed are counted for the present. Each base pass begins with none (target -1). Only a
// base pass that a present follows asks (DXGLdrawBaseLayers): its last banded run onto the back
// page then hands each band to the screen as soon as it is composed, and the present only shows
// it (with what was drawn after, which its rectangles list).
bool DXGLpresentAheadBegin(int32_t target);
// A band's rows, composed for the last time this frame; from any thread.
void DXGLpresentRowsAhead(int32_t y0, int32_t y1);
