/*
 * Hands out numbered parameter blocks from a fixed pool, lowest free number first, and gives a key
 * that already holds a block the same one again. Claiming and freeing must keep three things in
 * step: the owned flags, the index from character to block, and the lower bound on free numbers.
 * The sweep frees through the same function for that reason.
 */
#include "compositor/ext_prm.h"

#include <algorithm>

#include "common/arith.h"
#include "common/ops.h"
#include "compositor/compositor_state.h"

namespace {
bool charNumber(int32_t key) { return key >= 0 && key < kExtPrmOwners; }
}  // namespace

ExtPrmBlock* BLTextPrm(int32_t n) {
    return (n >= 1 && n <= kExtPrmBlocks) ? &gCompositorState.extPrmBlocks[size_t(n)] : nullptr;
}

int32_t BLTallocExtPrm(int32_t key) {
    if (charNumber(key)) {
        if (const int32_t n = gCompositorState.extPrmBlockOf[size_t(key)]) return n;
    } else {
        // A key outside 0 to 1,500 has no index entry, so its block is found by scanning.
        for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
            if (gCompositorState.extPrmOwned[size_t(n)] && gCompositorState.extPrmBlocks[size_t(n)].owner == key)
                return n;
    }
    const int32_t n = gCompositorState.extPrmFirstFree;
    if (n > kExtPrmBlocks) return 0;
    gCompositorState.extPrmOwned[size_t(n)] = true;
    gCompositorState.extPrmBlocks[size_t(n)].owner = key;  // parameters keep what the last owner left
    if (charNumber(key)) gCompositorState.extPrmBlockOf[size_t(key)] = int16_t(n);
    // With 1 to 9 claimed and 3 freed, the bound drops to 3; claiming 3 again moves it to 10. A
    // full pool leaves it at 1,502, and the next new claim returns 0.
    while (gCompositorState.extPrmFirstFree <= kExtPrmBlocks &&
           gCompositorState.extPrmOwned[size_t(gCompositorState.extPrmFirstFree)])
        ++gCompositorState.extPrmFirstFree;
    return n;
}

int32_t BLTfreeExtPrm(int32_t n) {
    if (ExtPrmBlock* b = BLTextPrm(n)) {
        // Must come before owner is cleared, since the owner selects the index entry to zero.
        if (gCompositorState.extPrmOwned[size_t(n)] && charNumber(b->owner) &&
            gCompositorState.extPrmBlockOf[size_t(b->owner)] == n)
            gCompositorState.extPrmBlockOf[size_t(b->owner)] = 0;
        b->owner = 0;
        gCompositorState.extPrmOwned[size_t(n)] = false;
        gCompositorState.extPrmFirstFree = std::min(gCompositorState.extPrmFirstFree, n);
    }
    return 0;
}

void BLTsweepExtPrm(std::span<const std::unique_ptr<CharRec>> chars) {
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n) {
        if (!gCompositorState.extPrmOwned[size_t(n)]) continue;
        const int32_t owner = gCompositorState.extPrmBlocks[size_t(n)].owner;
        // A negative owner matches no character, so its block is freed too.
        const bool exists = owner >= 0 && owner < int64_t(chars.size()) && chars[size_t(owner)] != nullptr;
        if (!exists) BLTfreeExtPrm(n);
    }
}

int32_t BLTopExtPrm(int32_t n, int32_t p, int32_t value, int32_t op) {
    ExtPrmBlock* b = BLTextPrm(n);
    // A parameter number outside 0-18 reads 0 and writes nothing.
    if (!b || p < 0 || p > 18) return 0;
    b->p[p] = gsx::applyOp(b->p[p], value, op, true);
    return b->p[p];
}
