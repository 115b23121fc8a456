#pragma once
// The extended-draw parameter blocks: 1,501 blocks of an owner and 19 parameters, claimed by
// character number. The 80-byte image is stored in page snapshots as it stands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "common/char_record.h"

struct ExtPrmBlock {
    int32_t owner;  // number of the owning character
    int32_t p[19];  // p0 (the effect surface), then p1-p18
};
static_assert(sizeof(ExtPrmBlock) == 80 && std::is_standard_layout_v<ExtPrmBlock>);
static_assert(offsetof(ExtPrmBlock, p) == 4);

constexpr int32_t kExtPrmBlocks = 1501;
// Character numbers 0 to 1,500 claim blocks by number (the character table's size).
constexpr int32_t kExtPrmOwners = 1501;
// The blocks themselves are the compositor's state (compositor_state.h).

int32_t BLTallocExtPrm(int32_t key);
int32_t BLTfreeExtPrm(int32_t n);
// Frees every block whose owner is no character of the table given (the character table).
void BLTsweepExtPrm(std::span<const std::unique_ptr<CharRec>> chars);
int32_t BLTopExtPrm(int32_t n, int32_t p, int32_t value, int32_t op);
// The block's record, or null for 0 and numbers outside the pool.
ExtPrmBlock* BLTextPrm(int32_t n);
