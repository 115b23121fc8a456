#pragma once
// What the display shows as an RGB PNG (for captures, the frame dump and golden-frame tests).
#include <cstdint>
#include <string>
#include <vector>

#include "host/display.h"

namespace host {

bool writeScreenPng(const Display& d, const std::string& path);
// pixels: width x height, B G R A, top row first.
bool writePixelsPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const std::string& path);
// The same PNG file's bytes, for a caller that writes them its own way; false when the
// pixels are not a picture of that size.
bool encodePixelsPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, std::vector<uint8_t>& png);
// What the display shows, so.
bool encodeScreenPng(const Display& d, std::vector<uint8_t>& png);

}  // namespace host
