#pragma once
// The 32 numbered data tables that effects and scripts share. Each holds one heap block
// with its byte size; what the block holds depends on the command that built it
// (palette, line table, grid, raster table, map, free-form table), and the kernels of the
// extended effects read it directly.
#include <array>
#include <cstdint>
#include <memory>

struct DataTableSlot {
    uint32_t size = 0;                 // bytes of the block (0 when empty)
    std::unique_ptr<uint8_t[]> block;  // the data, or null
    uint8_t* data() const { return block.get(); }
};

inline constexpr int32_t kDataTableCount = 32;

// The slot n, or null for numbers outside 0..31.
DataTableSlot* TBLslot(int32_t n);
// Replaces slot n's block by a zero-filled one of size bytes; null when n is out of range
// or the memory cannot be had (the slot is then empty).
uint8_t* TBLreplace(int32_t n, uint32_t size);
// Frees slot n's block and clears the slot (size 0, data null).
void CmdDataFree(int32_t n);
