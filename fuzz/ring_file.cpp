// A quick-save ring file: an image of the exact size is checked as it stands; any other
// input becomes the plain ring (its first twelve bytes, zero-padded, as count, position and
// state, the rest over the start of the snapshots) with a right checksum and magic,
// scrambled, so the fuzzer reaches the checks behind the scrambling. A ring taken in, with
// whatever words it has, keeps its entries and the next push inside.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/le.h"
#include "platform/files/scrambler.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SYSsetupScramblerKeys(), gSave.saveNames = SAVdefaultSaveNames(), true);
    (void)ready;
    static std::vector<uint8_t> file(kRingFileSize);
    if (size == kRingFileSize) {
        std::memcpy(file.data(), data, size);
    } else {
        std::fill(file.begin(), file.end(), uint8_t(0));
        std::memcpy(&file[kRingFileCount], data, std::min<size_t>(size, 12));
        if (size > 12)
            std::memcpy(&file[kRingFileSnaps], data + 12, std::min(size - 12, kRingFileTimes - kRingFileSnaps));
        std::array<uint8_t, 8> magic;
        SAVmakeFileName(kSaveKindRing, &magic);
        std::memcpy(&file[4], magic.data(), 8);
        gsx::writeLE32(&file[0], SAVringChecksum(file.data()));
        uint32_t len = uint32_t(kRingFilePlainSize);
        if (!FPKscramble(file.data(), file.size(), len)) return 0;
    }
    SAVemptyQuickRing();
    if (SAVreadRingImage(file.data(), file.size()) == nullptr) {
        // The words are kept as the file has them; every use stays inside the ring.
        for (int32_t n = -1; n <= kRingEntries; ++n) {
            SaveTime t;
            const SaveSnapshot* e = SAVringEntry(n, &t);
            if (e && (e < &gSave.quickRing.snapshots[0] || e >= &gSave.quickRing.snapshots[0] + kRingEntries))
                std::abort();
            if (SAVringIndex(n) >= kRingEntries) std::abort();
        }
        gSave.quickRing.state = 0;
        const int32_t pushed = SAVpushQuickSave();
        if (pushed < 0 || pushed >= kRingEntries || gSave.quickRing.count < 1 || gSave.quickRing.count > kRingEntries)
            std::abort();
    }
    return 0;
}
