#pragma once
// The save room's tables that the picture loaders read (through the graphics hooks): the
// surfaces a saved page lists and the info-file table of picture names and their keys (all in save/save_state.h).
#include <array>
#include <cstdint>

#include "graphics/rebuild_log.h"

// The index of the n-th entry (counting from 0) whose values meet the mask, or -1. Bit k:
// value k equals values[k]; bit 8 + k: differs; bit 16 + k: not less; bit 24 + k: shares a bit.
int32_t SAVfindInfoFile(uint32_t mask, const int32_t* values, int32_t n);
