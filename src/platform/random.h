#pragma once
// Random numbers and fixed-point trigonometry.
#include <cstdint>

void SYSseedRandom(uint32_t seed);
void SYSmtSeedTime();
