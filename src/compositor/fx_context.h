#pragma once
// What an effect that reads a data table draws with beside its arguments: the bytes of the
// table its first parameter names. The graphics room fills it where it calls the draw-mode
// table, so the kernels read no room above them.
#include <cstdint>
#include <span>

struct BltFxContext {
    // The table's block with its byte size; no data for an empty or unknown slot.
    std::span<const uint8_t> table;
};
