#include <SDL.h>

#include <chrono>
#include <thread>

#include "host/sdl/sdl_parts.h"

namespace host {

SdlClock::SdlClock() : start_(SDL_GetPerformanceCounter()), freq_(double(SDL_GetPerformanceFrequency())) {}

double SdlClock::nowMs() { return double(SDL_GetPerformanceCounter() - start_) * 1000.0 / freq_; }

void SdlClock::sleepMs(int32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The loop idles through the last millisecond before a frame; a yield there spins a core.
void SdlClock::idle() { std::this_thread::sleep_for(std::chrono::microseconds(250)); }

}  // namespace host
