#pragma once
// The per-frame draw list and the layer passes: which characters are drawn in a frame, in
// which order and in which pass, and the drawing of one character through the draw-mode table.
#include <array>
#include <cstdint>

#include "compositor/ink_plane.h"
#include "compositor/rect.h"

constexpr int32_t kDrawListMax = 1500;

// The 16 shared clip rectangles; entry 0 is the whole screen.
struct ClipTable {
    std::array<RECT, 16> rects;
    int32_t count;
};

// The draw list and the drawing pass's switches (a part of the graphics room's record).
struct DrawListState {
    std::array<int32_t, kDrawListMax> list{};
    int32_t count = 0;
    int32_t overlayCount = 0;  // overlay and follower entries of the list
    uint32_t dirtyGroups = 0;  // groupMask1 of this frame's changed base layers
    RECT lastDrawnRect{};      // destination of the last DXGLdrawLayer, before clipping
    // Switches of the drawing pass.
    int32_t noDraw = 0;         // nothing is collected, drawn or presented
    int32_t overlayHidden = 0;  // overlays are drawn as base layers; followers are not drawn
    int32_t redrawAll = 0;      // every base layer is drawn; cleared after the present
    ClipTable clipTable{{RECT{0, 0, 800, 600}}, 1};
};

// The index of an equal entry, else a new one; -1 when the table is full. Stores the index in
// character n's clipIndex when n exists.
int32_t CHRsetClip(int32_t n, const RECT& rect);

void DXGLbuildDrawList();
void DXGLsortDrawList();
// presentAhead: a present follows this pass, so its last run may hand its bands to the screen.
int32_t DXGLdrawBaseLayers(bool presentAhead);
int32_t DXGLdrawLayers(uint32_t full);
void DXGLdrawLayerKinds(uint32_t mask, bool presentAhead = false);
// ink: the source's pixels as bits, for a character drawn through the half-size effect.
void DXGLdrawLayer(int32_t target, int32_t n, const RECT* clip, const InkPlane* ink = nullptr);
void DXGLclearDirty();

// Puts the list, the switches and the clip table in their start state.
