// A slot save file image: checked in place; a valid one yields a snapshot and a date.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/files/scrambler.h"
#include "save/save_names.h"
#include "save/slot_saves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SYSsetupScramblerKeys();
    std::vector<uint8_t> file(data, data + size);
    std::array<uint8_t, 8> magic;
    SAVmakeFileName(1, &magic);
    static SaveSnapshot snapshot;
    SaveTime date{};
    if (SAVcheckSlotImage(file.data(), file.size(), magic, &snapshot, &date) == nullptr && size != kSlotFileSize)
        std::abort();
    return 0;
}
