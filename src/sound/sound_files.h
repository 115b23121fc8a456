#pragma once
// Where the sound code reads game files: names are CP932 game names with '\' separators,
// found through the file layer (archives first, then loose files under the game folder).
#include <cstdint>
#include <string_view>
#include <vector>

// The whole file; false when it cannot be found or read.
bool SNDreadFile(std::string_view name, std::vector<uint8_t>& out);
// Whether the file can be opened.
bool SNDfileExists(std::string_view name);
