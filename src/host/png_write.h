#pragma once
// Writes what the display shows as an RGB PNG (for captures and golden-frame tests).
#include <cstdint>
#include <string>
#include <vector>

#include "host/display.h"

namespace host {

bool writeScreenPng(const Display& d, const std::string& path);
// pixels: width x height, B G R A, top row first.
bool writePixelsPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const std::string& path);

}  // namespace host
