#pragma once
// Where picture bytes come from: the one door between the loaders and the file layer.
#include <cstdint>
#include <string>
#include <vector>

// Resolves a picture name under the kind "Graph"; false when no file answers to it.
bool DXGLresolvePicture(const std::string& name, std::string& resolved);
// Reads the whole file of a resolved name; false when it cannot be read.
bool DXGLreadPicture(const std::string& resolved, std::vector<uint8_t>& bytes);
