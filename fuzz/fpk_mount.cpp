// Mounts arbitrary bytes as an archive, then looks up and loads every entry it lists; the
// packer's check of the same bytes in memory must agree with the mount.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/archive.h"
#include "fuzz_temp_dir.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"

namespace {
const std::string& folder() { return fuzztmp::folder("fuzz-fpk"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gPlatform.moduleDir = folder();
    FPKinitFiles();
    SYSsetupScramblerKeys();
    const std::string path = folder() + "/f.fpk";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int32_t slots = FPKmount("f.fpk", 0, 0);
    // The packer's check of an image in memory says what the mount of the same bytes says.
    if (FPKcheckArchive({data, size}) != gFileError) std::abort();
    for (int32_t s = 0; s < slots; ++s) {
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(s)];
        for (const ArchiveEntry& e : slot.entries) {
            const std::string name = slot.prefix + std::string(FPKentryName(e));
            uint32_t index = 0;
            if (!FPKlookup(name, &index, s)) continue;
            uint32_t n = 0;
            FPKfree(FPKload(name, 1, 0, 0, &n));
            uint8_t small[64];
            FPKreadInto(name, 1, 0, 0, small, sizeof small, &n, 3, 20);
        }
    }
    FPKunmountAll();
    return 0;
}
