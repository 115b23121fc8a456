#pragma once
// Runs a start script on the headless runtime over the pictures of tests/data/chars/Graph and
// compares the last presented frame pixel for pixel with tests/data/chars/NAME.png.
// GSX_UPDATE_GOLDEN=1 writes the golden instead (check it by eye before committing).
#include <cstdint>
#include <string>

namespace e2echars {

void expectGolden(const std::string& name, const std::string& script, int frames);

// A float's bit pattern as a script integer, for table records written with PalSet.
std::string floatBits(float f);

}  // namespace e2echars
