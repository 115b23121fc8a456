#pragma once
// Where the sound code reads game files. Names are CP932 game names with '\' separators,
// relative to the game folder.
#include <cstdint>
#include <string_view>
#include <vector>

// The whole file; false when it cannot be found or read.
bool SNDreadFile(std::string_view name, std::vector<uint8_t>& out);
// Whether the file can be opened.
bool SNDfileExists(std::string_view name);
