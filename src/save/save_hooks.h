#pragma once
// What the save room calls of the rooms above it (the engine fills these at start): the
// event scheduler's part of the page snapshot. The defaults keep a zero block.
#include <cstdint>

inline constexpr int32_t kSaveEvtBlockSize = 4760;

struct SaveHooks {
    void (*writeEvtBlock)(uint8_t* out);
    // True when the block is one the scheduler takes back; nothing changes.
    bool (*checkEvtBlock)(const uint8_t* in);
    bool (*readEvtBlock)(const uint8_t* in);
};
extern SaveHooks gSaveHooks;
