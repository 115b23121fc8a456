#pragma once
// The current page and the page history: what a page start records and the page snapshot
// keeps (page id, the offset of its IPageStart, the visited pages with their choices).
#include <array>
#include <cstdint>

inline constexpr int32_t kHistEntries = 6000;

// Page kind << 28 | page number; -1 outside a page.
extern int32_t gPageId;
extern int32_t gPageKind;
// Byte offset of the current IPageStart statement from its module's code base.
extern int32_t gPageStartOffset;
// The visited pages, oldest first, and the choice taken on each (0xFF none).
extern std::array<int32_t, kHistEntries> gHistIds;
extern std::array<uint8_t, kHistEntries> gHistChoices;
extern int32_t gHistCount;
extern int32_t gHistIndex;

void SAVpageStateInit();
