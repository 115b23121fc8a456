#pragma once
// Writes what the display shows as an RGB PNG (for captures and golden-frame tests).
#include <string>

#include "host/display.h"

namespace host {

bool writeScreenPng(const Display& d, const std::string& path);

}  // namespace host
