/*
 * Finds the n-th used info-file entry that passes a condition mask, testing entries in table
 * order, for callers that hold their eight wanted values behind a pointer.
 */
#include "save/picture_tables.h"
#include "save/save_state.h"

namespace {
bool meets(uint32_t mask, const std::array<int32_t, 8>& v, const int32_t* want) {
    for (int k = 0; k < 8; ++k) {
        const size_t i = size_t(k);
        if ((mask >> k & 1u) && v[i] != want[k]) return false;
        if ((mask >> (8 + k) & 1u) && v[i] == want[k]) return false;
        if ((mask >> (16 + k) & 1u) && v[i] < want[k]) return false;
        if ((mask >> (24 + k) & 1u) && (v[i] & want[k]) == 0) return false;
    }
    return true;
}
}  // namespace

int32_t SAVfindInfoFile(uint32_t mask, const int32_t* values, int32_t n) {
    if (!values || n < 0) return -1;
    for (int32_t k = 0; k < kInfoFiles; ++k) {
        if (gSave.iFileKeys[size_t(k)] == 0 || !meets(mask, gSave.iFileValues[size_t(k)], values)) continue;
        // n counts down over matches only: with n = 1 the first match is passed over and the
        // second returned.
        if (n-- == 0) return k;
    }
    return -1;
}
