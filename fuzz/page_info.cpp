// A PageInfo cache image: taken only at its exact size; page ids of any value look up safely.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "save/page_table.h"
#include "save/save_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gSave.pageTable = {};
    if (SAVreadPageInfo(data, size) != (size == kPageInfoSize)) std::abort();
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        int32_t id;
        std::memcpy(&id, data + i, 4);
        int32_t flags = 0;
        const int32_t off = SAVgetPageOffset(id, &flags);
        if (SAVpageIndex(id) < 0 && off != -1) std::abort();
    }
    return 0;
}
