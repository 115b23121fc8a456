// A place record from the save folder: decoded, and when whole, used to place every offset
// of a module. The input is either the record itself (first byte odd) or a list of (offset,
// byte) changes to the record of that very module, so the fuzzer starts from a whole one.
// A decoded record never places an offset outside the module or inside a statement.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/place_records.h"
#include "save/saved_places.h"
#include "script/command_table.h"
#include "script/slots.h"
#include "script/statements.h"

namespace {

// A module of a few statements: numbers and statement ends, in runs of one to three.
const ScriptSlot& module() {
    static ScriptSlot s = [] {
        ScriptSlot m;
        m.baseName = "f";
        const ScrToken end{kTokCommand, 0, int16_t(gScrSpecialIds[kSpStatementEnd]), 0};
        for (int32_t i = 0; i < 24; ++i) {
            for (int32_t k = 0; k <= i % 3; ++k) m.image.tokens.push_back(SCRmakeOperand(kTagInt, i * 7 + k));
            m.image.tokens.push_back(end);
        }
        m.image.labels.push_back({-1, 4});
        m.fingerprint = SCRimageFingerprint(m.image);
        m.imageId = SCRimageId(m.image);
        return m;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptSlot& now = module();
    PlaceRecord whole;
    whole.image = SAVimageOfSlot(now);
    for (const ScrStatement& st : SCRstatements(now)) {
        whole.hashes.push_back(st.hash);
        whole.lengths.push_back(st.length);
        whole.pages.push_back(st.opensPage ? 1 : 0);
    }
    std::vector<uint8_t> bytes = SAVencodeRecord(whole);
    if (size > 0 && (data[0] & 1)) {
        bytes.assign(data + 1, data + size);
    } else {
        for (size_t at = 1; at + 3 <= size; at += 3)
            bytes[(data[at] | size_t(data[at + 1]) << 8) % bytes.size()] = data[at + 2];
    }
    PlaceRecord r;
    // The image the bytes name: a 128-bit id in a record of version 2 or later, else a fingerprint.
    const auto word = [&](size_t at) {
        return uint64_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    PlaceImage image;
    if (bytes.size() >= kPlaceRecordHead && bytes[4] >= 2)
        image = {{word(16) | word(20) << 32, word(24) | word(28) << 32}, true};
    else if (bytes.size() >= 12) image = {{word(8), 0}, false};
    if (!SAVdecodeRecord(bytes, image, r)) return 0;
    if (r.hashes.size() != r.lengths.size()) std::abort();
    for (int32_t ip = -1; ip <= now.tokenCount() + 1; ++ip) {
        const int32_t at = SAVmapOffset(r, now, ip * 8);
        if (at == -1) continue;
        if (at < 0 || at % 8 || at / 8 > now.tokenCount() || !SCRisStatementBoundary(now, at / 8)) std::abort();
    }
    SAVplacesInit();
    return 0;
}
