#include "sound/sys_voice.h"

#include <cstdint>

#include "common/cp932.h"
#include "platform/system/random.h"
#include "sound/dsl.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"


void SNDclearSysVoices() { gSound.sysVoiceTable.clear(); }

void SNDdefineSysVoice(int32_t group, int32_t entry, int32_t weight, int32_t flags, std::string_view fileName) {
    if (group < 1 || group > 255 || entry < 1 || entry > 15) return;
    SysVoiceEntry& e = gSound.sysVoiceTable[size_t(group)][size_t(entry)];
    e.group = group;
    e.entry = entry;
    e.weight = weight;
    e.flags = flags;
    gsx::copyText(e.fileName, fileName);
}

namespace {

// A number below n from the fast generator: one draw for a sum of 32 bits, as for any count;
// past that, fifteen of the largest weights, four 16-bit draws make a 64-bit number taken
// modulo the sum, so that every weight keeps its share and the pick follows the game's seed.
uint64_t drawBelow(uint64_t n) {
    if (n <= UINT32_MAX) return SYSrandom(uint32_t(n));
    uint64_t wide = 0;
    for (int i = 0; i < 4; ++i) wide = wide << 16 | SYSrandom(0x10000);
    return wide % n;
}

}  // namespace

int32_t SNDplaySysVoice(int32_t ch, int32_t group, int32_t choice) {
    if (group < 1 || group > 255 || ch < 0 || ch > 31) return 0;
    auto& g = gSound.sysVoiceTable[size_t(group)];
    int32_t entry = choice;
    if (choice == -1) {
        auto eligible = [](const SysVoiceEntry& e) {
            return e.group > 0 && e.entry > 0 && e.weight > 0 && (e.flags & 1) && e.fileName[0];
        };
        int64_t total = 0;
        for (const SysVoiceEntry& e : g)
            if (eligible(e)) total += e.weight;
        if (total <= 0) return 0;
        int64_t r = int64_t(drawBelow(uint64_t(total)));
        entry = 0;
        for (int32_t i = 0; i < 16; ++i) {
            if (!eligible(g[size_t(i)])) continue;
            r -= g[size_t(i)].weight;
            if (r < 0) {
                entry = i;
                break;
            }
        }
        if (entry == 0) return 0;
    } else if (choice == -2) {
        entry = g[0].lastChoice;
    } else if (choice == -3) {
        entry = gSound.sysVoiceTable[0][0].lastChoice;
    }
    if (entry < 1 || entry > 15) return 0;
    if (SNDplayPcm(g[size_t(entry)].fileName, ch, -1, -1, 100, 100) == 0) return 0;
    g[0].lastChoice = entry;
    gSound.sysVoiceTable[0][0].lastChoice = entry;
    return entry;
}

int32_t SNDisChannel7Playing(int32_t) {
    uint32_t st = 0;
    DSLgetStatus(7, &st);
    return (st & kDslPlaying) ? 1 : 0;
}
