#pragma once
// The runtime's own screens (its message boxes, and any other screen of its own) are drawn by
// this toolkit onto a 32-bit page, the same page the game's frames are presented from, so that
// they look and scale alike on every desktop and on the headless host.
//
// Promises: drawing never touches a pixel outside the canvas, whatever the rectangle given;
// colours are 0xAARRGGBB values, written as the page's B, G, R, A bytes; nothing here keeps a
// pointer to the canvas after a call returns. Main thread only, as the fonts are.
#include <cstdint>

#include "host/fonts.h"
#include "host/types.h"

namespace host::ui {

struct Canvas {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitch = 0;  // bytes per row

    FontTarget fontTarget() const { return {pixels, width, height, pitch}; }
    Rect bounds() const { return {0, 0, width, height}; }
};

// The part of r inside the canvas (empty when none).
Rect clip(const Canvas& c, const Rect& r);
void fillRect(const Canvas& c, const Rect& r, uint32_t colour);
// A one-pixel outline just inside r.
void strokeRect(const Canvas& c, const Rect& r, uint32_t colour, int32_t thickness = 1);
// A filled disc centred on (cx, cy), radius r.
void fillDisc(const Canvas& c, int32_t cx, int32_t cy, int32_t r, uint32_t colour);
// A filled triangle pointing up, its apex at the top middle of r, its base on r's bottom edge.
void fillTriangleUp(const Canvas& c, const Rect& r, uint32_t colour);

}  // namespace host::ui
