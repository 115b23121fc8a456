#pragma once
// Text drawing into the current window: the units of the text at the window's pen, in its
// font, colours, shadows and emphasis mark, into the source surface of the window's
// character; the pen moves on and the text extents grow.
#include <array>
#include <cstdint>
#include <string_view>

#include "compositor/rect.h"

// Rectangle 0 the bounding box of the text drawn, rectangle 1 the start of the first text
// (left, top) and the end of the last (right, bottom); window pixels at scale 1.
struct TextExtents {
    RECT r[2];
};

struct RingOffset {
    int32_t dx, dy;
};
// Four rings around the origin; ring r (1-4) starts at index 4r(r - 1) with (r, r).
extern const std::array<RingOffset, 80> gShadowRingOffsets;

// The pixel value text of palette entry index is drawn with.
uint32_t TXTinkColour(int32_t index);
// 2 when the current window's character is composed at half size and text is not forced to
// normal size, else 1.
int32_t TXTdrawScale();
// The same for a window of one's choosing.
struct TextWindow;
int32_t TXTwindowScale(const TextWindow& w);
void TXTdrawA(std::string_view text);
void TXTdrawW(std::u16string_view text);
void TXTdrawNamePlate(int32_t marker, int32_t nameSel, int32_t speaker, int32_t flags, int32_t dx, int32_t dy,
                      int32_t code, int32_t colour, int32_t shadowColour, int32_t after, int32_t afterX,
                      int32_t afterY);
int32_t TXTisReplayTarget();
