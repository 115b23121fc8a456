#pragma once
// Every word the compositor keeps between calls, in one record with one reset: the surface
// table, the extended-draw parameter blocks and the blur effect's table of pre-runs. What
// the instruction sets in use are and the spare pixel store are the machine's, not a game's,
// and stay with their files (blt_fast.h, blt_fetch.h, surface_record.h).
#include <array>
#include <cstdint>
#include <memory>

#include "compositor/ext_prm.h"

struct SurfRec;

constexpr int32_t kSurfCount = 1008;

struct CompositorState {
    // Made and ended where a surface record is whole (compositor_state.cpp), so that a file
    // that only names the table need not know the record.
    CompositorState();
    ~CompositorState();
    CompositorState(CompositorState&&) noexcept;
    CompositorState& operator=(CompositorState&&) noexcept;

    // SurfTable: the 1,008 numbered slots, each empty or owning one record.
    std::array<std::unique_ptr<SurfRec>, kSurfCount> surfTable;  // each empty at first
    // The parameter blocks 1 to 1,501 (index 0 is unused: block number 0 means none), and
    // whether each is claimed: kept apart from owner, so that character 0 owns its block too.
    // Both are read by all; only the functions of ext_prm.h claim and free blocks.
    std::array<ExtPrmBlock, kExtPrmBlocks + 1> extPrmBlocks{};
    std::array<bool, kExtPrmBlocks + 1> extPrmOwned{};
    // Every block below this one is claimed.
    int32_t extPrmFirstFree = 1;
    // The block each character number owns, 0 for none: a character owns at most one, as a
    // claim by an owner returns the block it has. A claim then walks no part of the pool (a
    // particle effect claims one a new particle, and the blocks fill up, freed only by a sweep).
    std::array<int16_t, kExtPrmOwners> extPrmBlockOf{};
    // The blur's pre-runs: for strength u (0-2047), half the whole number of steps after which
    // a pixel's weight in the running value has fallen to two thirds; filled on the first
    // blurred draw, when the ready word is 0, which it then sets to 999999.
    std::array<int32_t, 2048> blurRunTable{};
    int32_t blurRunReady = 0;
};

extern CompositorState gCompositorState;

// The compositor's start state: no surfaces, every parameter block free, the blur's table to be
// filled again.
void BLTresetState();
