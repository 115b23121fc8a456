#include "compositor/ext_prm.h"

#include <algorithm>

#include "common/arith.h"
#include "common/ops.h"

std::array<ExtPrmBlock, kExtPrmBlocks + 1> gExtPrmBlocks{};
std::array<bool, kExtPrmBlocks + 1> gExtPrmOwned{};

namespace {
// Every block below this one is claimed.
int32_t gFirstFree = 1;
// The block each character number owns, 0 for none: a character owns at most one, as a claim
// by an owner returns the block it has. A claim then walks no part of the pool (a particle
// effect claims one a new particle, and the 1,501 blocks fill up, being freed only by a sweep).
std::array<int16_t, kExtPrmOwners> gBlockOf{};

bool charNumber(int32_t key) { return key >= 0 && key < kExtPrmOwners; }
}  // namespace

ExtPrmBlock* BLTextPrm(int32_t n) { return (n >= 1 && n <= kExtPrmBlocks) ? &gExtPrmBlocks[size_t(n)] : nullptr; }

int32_t BLTallocExtPrm(int32_t key) {
    if (charNumber(key)) {
        if (const int32_t n = gBlockOf[size_t(key)]) return n;
    } else {
        for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
            if (gExtPrmOwned[size_t(n)] && gExtPrmBlocks[size_t(n)].owner == key) return n;
    }
    const int32_t n = gFirstFree;
    if (n > kExtPrmBlocks) return 0;
    gExtPrmOwned[size_t(n)] = true;
    gExtPrmBlocks[size_t(n)].owner = key;  // parameters keep what the last owner left
    if (charNumber(key)) gBlockOf[size_t(key)] = int16_t(n);
    while (gFirstFree <= kExtPrmBlocks && gExtPrmOwned[size_t(gFirstFree)]) ++gFirstFree;
    return n;
}

int32_t BLTfreeExtPrm(int32_t n) {
    if (ExtPrmBlock* b = BLTextPrm(n)) {
        if (gExtPrmOwned[size_t(n)] && charNumber(b->owner) && gBlockOf[size_t(b->owner)] == n)
            gBlockOf[size_t(b->owner)] = 0;
        b->owner = 0;
        gExtPrmOwned[size_t(n)] = false;
        gFirstFree = std::min(gFirstFree, n);
    }
    return 0;
}

void BLTsweepExtPrm(std::span<const std::unique_ptr<CharRec>> chars) {
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n) {
        if (!gExtPrmOwned[size_t(n)]) continue;
        const int32_t owner = gExtPrmBlocks[size_t(n)].owner;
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

void BLTresetExtPrm() {
    gExtPrmBlocks.fill(ExtPrmBlock{});
    gExtPrmOwned.fill(false);
    gFirstFree = 1;
    gBlockOf.fill(0);
}
