#pragma once
// Random numbers and fixed-point trigonometry.
//
// Two generators: a fast tempered linear congruential one (effects and scripts) and
// MT19937. Angles are 16-bit (65,536 a full turn); sine and cosine are 16.16 fixed point
// from a quarter-wave table; lengths from SYSatan2Dist are 24.8 fixed point.
#include <cstdint>

// STRpathSeparators, the path-separator fix named with these string helpers, is one of the
// path helpers of common/path.h.
#include "common/path.h"


// The clock value both generators are seeded from at game start.
uint32_t SYSclockSeed();
// Seeds the fast generator (the game start passes SYSclockSeed()).
void SYSseedRandom(uint32_t seed);
// 0 .. n-1 from the fast generator; 0 when n is 0 (the state still advances).
uint32_t SYSrandom(uint32_t n);
// Advances the fast generator as that many draws of SYSrandom(n) for n up to 65,536 would.
void SYSrandomSkip(uint64_t draws);

void SYSmtSeed(uint32_t seed);
// Next tempered MT19937 output; seeds with 5489 when never seeded.
uint32_t SYSmtNext();
void SYSmtSeedCount(uint32_t seed);
void SYSmtSeedTime();
// SYSmtNext() modulo n; 0 when n is 0.
uint32_t SYSmtRandom(uint32_t n);

// Cosine and sine of the angle's low 16 bits; the lowest two bits do not count.
int32_t SYScos16(int32_t angle);
int32_t SYSsin16(int32_t angle);
// Angle of (x, y) in 0..65535 and its length * 256, by table and interpolation; either
// output may be null. Never loops or overflows, whatever x and y.
void SYSatan2Dist(int32_t* angle, int32_t* length, int32_t x, int32_t y);
