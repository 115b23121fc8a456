// A global save file image: refused whole or taken, never read past.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files/scrambler.h"
#include "save/global_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SYSsetupScramblerKeys();
    SAVglobalInit();
    const GlobalSaveData before = gGlobalSave;
    if (SAVloadGlobalImage(data, size) != nullptr && std::memcmp(&before, &gGlobalSave, sizeof before) != 0)
        std::abort();
    return 0;
}
