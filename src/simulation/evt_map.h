#pragma once
// The event map screen: queue 2's events as animated markers on a map, with portraits that
// open when a marker is pointed at, and the player's choice.
#include <array>
#include <cstdint>

#include "simulation/evt_queue.h"

// The map state word of sub-command 241: phase in the high 16 bits, counter in the low 16.
inline constexpr uint32_t SLGmapState(uint32_t phase, uint32_t counter) { return phase << 16 | (counter & 0xFFFF); }

// The engine's own sound the map plays when a marker pointed at opens its portrait (the
// character menus' move sound), and its channel.
inline constexpr const char* kMapPointSound = "SEcmove";
inline constexpr int32_t kMapPointChannel = 31;
// The sub-command of EvtCtrl that points at the map, and so may play it.
inline constexpr int32_t kMapPointSub = 242;


// Loads "mppos%03d" of the number into the surface at once; 1.
int32_t SLGloadMapPosImage(int32_t surface, int32_t number);
// The map's timed phases end early: skipping, the message speed value below 1, or a button.
bool SLGskipWanted();
// The visibility word of a phase.
uint32_t SLGmapVisibility(uint32_t phase);

void SLGbuildMap();
// One frame of the map; the new state word.
uint32_t SLGanimateMap(uint32_t state, int32_t chosen);
struct MapChoice {
    int32_t kind = -1, event = -1, entry = -1, x = -1, y = -1;
};
MapChoice SLGpointMap(int32_t mode);
