#pragma once
// The per-frame input: INPupdateFrame (declared with the driver's services) turns the
// devices' state into the arrays and words of input_state.h, and runs the keyboard side
// of the skip and auto modes.
#include <cstdint>

// previous held <- held; held, down and up cleared; the mouse-button accumulator cleared.
void INPclearFrame();
void INPclearMouseAccumulator();
// The repeat counters back to 41/6, 62/20, 41/6 and the held masks they saw to 0.
void INPresetRepeat();
// 1 while the pointer is over the 800 x 600 game area (the frame's pointer position).
int32_t INPpointerInGameArea();
// The skip and auto keys of one frame (A: the asynchronous button mask).
void INPskipAutoKeys(uint32_t asyncButtons);
// Restores the start state of every input table: devices, arrays, words, repeats.
