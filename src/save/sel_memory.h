#pragma once
// The choices' selection memory: per page number the options ever taken (bits 0-15) and the
// options the script marked (bits 16-31), kept in the global save.
#include <cstdint>

#include "save/global_save.h"

// The first entry in use for page (page > 0), or for 0 the first free entry; null when none.
SelMemEntry* SAVselFind(uint32_t page);
// Records option (0-15) as taken on page: the marks go, the bit is set, and the global save
// is rewritten only when that changed something.
void SAVselTake(uint32_t page, int32_t option);
void SAVbindChoiceCommands();
