/*
 * Script commands that fill and read the speaker table and the voice slots, all kept in gText.
 * Each command reads its full argument list before it tests the replay guard or the speaker
 * number, so a refused command changes nothing but still leaves the cursor behind its arguments.
 */
#include "text/speakers.h"

#include <cstring>
#include <string>

#include "common/cp932.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/text_state.h"

namespace {
bool speakerOk(int32_t n) { return n >= 0 && n < kSpeakers; }
}  // namespace

// The pointer leads into gText, so a later VoiceChrSet for the same speaker changes the text
// behind it.
const char* TXTspeakerName(int32_t n, int32_t i) {
    if (!speakerOk(n) || i < 0 || i >= 8) return "";
    return gText.speakerNames[size_t(n)][size_t(i)].data();
}

void CmdVoiceChrSet(ArgCursor& c) {
    const int32_t n = SCRargInt(c, -1), flag = SCRargInt(c, 0), sel = SCRargInt(c, 0);
    int32_t colours[4];
    for (int32_t& v : colours) v = SCRargInt(c, 0);
    std::string names[8];
    for (std::string& s : names) s = SCRargStr(c, 1024);
    if (SCRreplayGuarded() || !speakerOk(n)) return;
    gText.speakerVoiceFlag[size_t(n)] = flag;
    gText.speakerNameSel[size_t(n)] = sel;
    for (int32_t i = 0; i < 4; ++i) gText.speakerColours[size_t(n)][size_t(i)] = colours[i];
    for (int32_t i = 0; i < 8; ++i) {
        auto& dst = gText.speakerNames[size_t(n)][size_t(i)];
        // Clearing first removes the rest of a longer old name, which VoiceChrGet would otherwise
        // hand out; copying at most 31 bytes keeps a terminator.
        dst.fill(0);
        std::memcpy(dst.data(), names[i].data(), gsx::safeCut(names[i], kSpeakerNameBytes - 1));
    }
}

void CmdVoiceChrGet(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1), field = SCRargInt(c, -1);
    if (SCRreplayGuarded() || !speakerOk(n) || var < 0) return;
    const size_t s = size_t(n);
    if (field >= 16 && field <= 23) {
        // A name fills var to var + 7, so the last valid start is kVarCount - 8.
        if (var > kVarCount - 8) return;
        const auto& name = gText.speakerNames[s][size_t(field - 16)];
        for (int32_t i = 0; i < 8; ++i) {
            // The 32 name bytes go out four to a variable; field 18 reads name 2.
            uint32_t word = 0;
            std::memcpy(&word, name.data() + 4 * i, 4);
            SCRsetVar(var + i, int32_t(word));
        }
        return;
    }
    if (var > kVarCount - 1) return;
    if (field == 0) SCRsetVar(var, gText.speakerVoiceFlag[s]);
    else if (field == 1) SCRsetVar(var, gText.speakerNameSel[s]);
    else if (field >= 2 && field <= 5) SCRsetVar(var, gText.speakerColours[s][size_t(field - 2)]);
}

void CmdVoiceInit(ArgCursor& c) {
    // Both strings are read only to move the cursor to the four integers.
    SCRargStr(c, 1024);
    SCRargStr(c, 1024);
    int32_t a[4];
    for (int32_t& v : a) v = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    for (int32_t i = 0; i < 4; ++i) gText.voiceSlotChars[size_t(i)] = a[i];
}
