#pragma once
// The operations of the Key commands (KeyJump, KeyStsGet, KeyStsSet, KeyMouse, KeyReset),
// for their script handlers.
#include <cstdint>

// KeyJump's test: 1 when (kind 0: the pressed word, otherwise the held word) has a bit of mask.
int32_t INPkeyJumpDue(uint32_t mask, int32_t kind);
// KeyStsGet: 1 fast repeat, 2 pressed, 3 released, 4 slow repeat, 128 unfiltered held,
// 129..132 the unfiltered fast repeat, pressed, released, slow repeat; any other kind held.
uint32_t INPkeyStsGet(int32_t kind);
// KeyStsSet: kinds 1..4 as above, any other the held word; operation 1 ORs the value in,
// 2 clears its bits, any other sets the word.
void INPkeyStsSet(int32_t kind, uint32_t value, int32_t operation);
void INPkeyMouse(int32_t value);
// KeyReset: the repeats and all four groups, then the menu layer's copy of the input.
void INPkeyReset();
