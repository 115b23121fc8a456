// Compiled scripts from outside: the checks, then the slot built from what passed them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScrImage img;
    std::string why;
    // Seeds carry the table's signature; let the fuzzer keep it.
    if (SCRparseImage(std::span<const uint8_t>(data, size), gScrSignature, img, why) != ScrImageStatus::Ok) return 0;
    ScriptSlot slot;
    SCRsetSlotImage(slot, std::move(img));
    for (const ScrLabel& l : slot.image.labels) {
        const std::string_view name = slot.text(l.nameOffset);
        const int32_t ip = SCRhashLookup(slot, name);
        if (ip != -2 && (ip < -1 || ip > slot.tokenCount())) __builtin_trap();
    }
    for (const ScrToken& t : slot.image.tokens)
        if (SCRtag(t) == kTagString) (void)slot.text(t.value).size();
    return 0;
}
