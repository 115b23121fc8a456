#pragma once
// The per-frame draw list and the layer passes: which characters are drawn in a frame, in
// which order and in which pass, and the drawing of one character through the draw-mode table.
#include <array>
#include <cstdint>

#include "compositor/rect.h"

constexpr int32_t kDrawListMax = 1500;
extern std::array<int32_t, kDrawListMax> gDrawList;
extern int32_t gDrawListCount;
extern int32_t gOverlayCount;  // overlay and follower entries of the list
extern uint32_t gDirtyGroups;  // groupMask1 of this frame's changed base layers
extern RECT gLastDrawnRect;    // destination of the last DXGLdrawLayer, before clipping

// Switches of the drawing pass.
extern int32_t gNoDraw;         // nothing is collected, drawn or presented
extern int32_t gOverlayHidden;  // overlays are drawn as base layers; followers are not drawn
extern int32_t gRedrawAll;      // every base layer is drawn; cleared after the present

// The 16 shared clip rectangles; entry 0 is the whole screen.
struct ClipTable {
    std::array<RECT, 16> rects;
    int32_t count;
};
extern ClipTable gClipTable;
// The index of an equal entry, else a new one; -1 when the table is full. Stores the index in
// character n's clipIndex when n exists.
int32_t CHRsetClip(int32_t n, const RECT& rect);

void DXGLbuildDrawList();
void DXGLsortDrawList();
// presentAhead: a present follows this pass, so its last run may hand its bands to the screen.
int32_t DXGLdrawBaseLayers(bool presentAhead);
int32_t DXGLdrawLayers(uint32_t full);
void DXGLdrawLayerKinds(uint32_t mask, bool presentAhead = false);
void DXGLdrawLayer(int32_t target, int32_t n, const RECT* clip);
void DXGLclearDirty();

// Puts the list, the switches and the clip table in their start state.
void DXGLdrawListInit();
