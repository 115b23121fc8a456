// A global save file image: refused whole or taken, never read past.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files/scrambler.h"
#include "save/global_save.h"
#include "save/save_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SYSsetupScramblerKeys();
    SAVglobalInit();
    const GlobalSaveData before = gSave.global.data;
    if (SAVloadGlobalImage(data, size) != nullptr && std::memcmp(&before, &gSave.global.data, sizeof before) != 0)
        std::abort();
    return 0;
}
