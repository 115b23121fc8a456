// Sound files come through the file layer: the mounted archives first, then loose files.
#include "sound/sound_files.h"

#include <cstring>
#include <memory>

#include "platform/files/files.h"

bool SNDreadFile(std::string_view name, std::vector<uint8_t>& out) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t, FpkFree> block(FPKload(name, 1, 1, 1, &size));
    if (!block) return false;
    out.assign(block.get(), block.get() + size);
    return true;
}

bool SNDfileExists(std::string_view name) { return FPKexists(name, 1, 1) == 1; }
