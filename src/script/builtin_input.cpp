// The built-in functions' view of the per-frame input.
#include "script/builtin_input.h"

#include "platform/input/input_state.h"
#include "platform/platform_state.h"

ScrInputView SCRinputView() {
    const auto& k = gPlatform.input.keys;
    // A mouse button's state byte: 0x80 while down or pressed in this frame.
    const int32_t left = (k.held[host::kKeyMouse1] | k.down[host::kKeyMouse1]) & 0x80;
    const int32_t right = (k.held[host::kKeyMouse1 + 1] | k.down[host::kKeyMouse1 + 1]) & 0x80;
    return ScrInputView{gPlatform.input.mouseX, gPlatform.input.mouseY, left, right, gPlatform.input.words.held};
}
