#include "compositor/ext_prm.h"

#include "common/arith.h"
#include "common/ops.h"
#include "script/char_table.h"

std::array<ExtPrmBlock, kExtPrmBlocks + 1> gExtPrmBlocks{};
std::array<bool, kExtPrmBlocks + 1> gExtPrmOwned{};

ExtPrmBlock* BLTextPrm(int32_t n) { return (n >= 1 && n <= kExtPrmBlocks) ? &gExtPrmBlocks[size_t(n)] : nullptr; }

int32_t BLTallocExtPrm(int32_t key) {
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n)
        if (gExtPrmOwned[size_t(n)] && gExtPrmBlocks[size_t(n)].owner == key) return n;
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n) {
        if (!gExtPrmOwned[size_t(n)]) {
            gExtPrmOwned[size_t(n)] = true;
            gExtPrmBlocks[size_t(n)].owner = key;  // parameters keep what the last owner left
            return n;
        }
    }
    return 0;
}

int32_t BLTfreeExtPrm(int32_t n) {
    if (ExtPrmBlock* b = BLTextPrm(n)) {
        b->owner = 0;
        gExtPrmOwned[size_t(n)] = false;
    }
    return 0;
}

void BLTsweepExtPrm() {
    for (int32_t n = 1; n <= kExtPrmBlocks; ++n) {
        if (!gExtPrmOwned[size_t(n)]) continue;
        const int32_t owner = gExtPrmBlocks[size_t(n)].owner;
        const bool exists = owner >= 0 && owner < kCharCount && gCharTable[size_t(owner)] != nullptr;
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
}
