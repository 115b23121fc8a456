#pragma once
// Opening movies by name into the slots of the movie layer.
#include <cstdint>

// 0 when the name does not resolve or an archived movie cannot be read, else 1 (also when the
// file does not play: the slot then stays empty).
int32_t MOVopen(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                int32_t flags, int32_t loop);
// As MOVopen without playing for a slot that has no source yet; else adds a further source.
int32_t MOVopenLayer(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t flags, int32_t loop, float alpha);
