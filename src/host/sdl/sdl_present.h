#pragma once
// The frame as the SDL backend's window shows it, for captures: the page in a window (or a full
// screen) of any size, drawn off the screen by SDL's software renderer through the window's own
// drawing (drawPage in sdl_parts.h): its aspect kept, linearly scaled, centred between black bars.
#include <cstdint>
#include <vector>

namespace host {

// page and out: B G R A, top row first; out becomes outW x outH. False when SDL cannot make
// the surface or renderer, or a size is not positive.
// The whole multiple of the page a screen of dpi dots an inch asks for: 96 is 1, 192 is 2; 1
// when it is not known (0 or less) or beyond belief.
int32_t scaleForDpi(double dpi);

bool presentedFrame(const std::vector<uint8_t>& page, int32_t pageW, int32_t pageH, int32_t outW, int32_t outH,
                    std::vector<uint8_t>& out);

}  // namespace host
