#pragma once
// What the built-in functions read of the per-frame input: the pointer in game coordinates,
// the left and right mouse-button state bytes, and the virtual buttons down this frame.
// The one place the script engine reads input.
#include <cstdint>

struct ScrInputView {
    int32_t mouseX, mouseY;
    int32_t mouseBL, mouseBR;  // 0..255
    uint32_t padAll;
};
ScrInputView SCRinputView();
