/*
 * Gives scripts their reads and writes of the button words in gPlatform.input. Get and set share
 * the selector word(), which knows the filtered group alone; the unfiltered words are an extra
 * range that only the getter adds.
 */
#include "platform/input/key_commands.h"

#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_hooks.h"
#include "platform/platform_state.h"

int32_t INPkeyJumpDue(uint32_t mask, int32_t kind) {
    const uint32_t w = kind == 0 ? gPlatform.input.words.pressed : gPlatform.input.words.held;
    return (w & mask) != 0;
}

namespace {

uint32_t& word(int32_t kind) {
    KeyStatusWords& w = gPlatform.input.words;
    switch (kind) {
        case 1: return w.fastRepeat;
        case 2: return w.pressed;
        case 3: return w.released;
        case 4: return w.slowRepeat;
        default: return w.held;
    }
}

}  // namespace

uint32_t INPkeyStsGet(int32_t kind) {
    const KeyStatusWords& r = gPlatform.input.raw;
    switch (kind) {
        case 128: return r.held;
        case 129: return r.fastRepeat;
        case 130: return r.pressed;
        case 131: return r.released;
        case 132: return r.slowRepeat;
        // Kinds outside 128..132 fall through to the filtered words, where 0, 5 or a negative
        // number all mean held.
        default: return word(kind);
    }
}

void INPkeyStsSet(int32_t kind, uint32_t value, int32_t operation) {
    uint32_t& w = word(kind);
    if (operation == 1) w |= value;
    else if (operation == 2) w &= ~value;
    else w = value;
}

void INPkeyMouse(int32_t value) { gPlatform.input.keyMouse = value; }

// The menu refresh comes last so that it sees the words already cleared.
void INPkeyReset() {
    INPresetRepeat();
    INPresetKeySts(1 | 2 | 4 | 8);
    gPlatformHooks.refreshMenuInput();
}
