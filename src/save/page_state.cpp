/*
 * Holds the page id, kind, start offset and visit arrays as globals, and SAVpageStateInit restores
 * their starting values.
 */
#include "save/page_state.h"

int32_t gPageId = -1;
int32_t gPageKind = 0;
int32_t gPageStartOffset = 0;
std::array<int32_t, kHistEntries> gHistIds{};
std::array<uint8_t, kHistEntries> gHistChoices{};
int32_t gHistCount = 0;
int32_t gHistIndex = 0;

void SAVpageStateInit() {
    gPageId = -1;
    gPageKind = 0;
    gPageStartOffset = 0;
    gHistIds.fill(0);
    gHistChoices.fill(0);
    gHistCount = 0;
    gHistIndex = 0;
}
