/*
 * Hides the listed characters together with the message window, shows them again, and moves the
 * playback settings between script variables and the text state. A hide pushes each character's
 * shown value onto that character's own stack, and a show in a restoring mode pops it. Requests
 * stay pending until TXTmsgHideUpdate finds the window in the state they apply to.
 */
#include "text/msg_state.h"

#include "common/char_record.h"
#include "compositor/blt.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "graphics/shared_state.h"
#include "platform/shared_state.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "text/text_snapshot.h"
#include "text/text_state.h"


void TXTmsgKeyMasksInit() { gMsgKeyMasks = kDefaultMsgKeyMasks; }

void TXTmsgHideUpdate() {
    // An empty list leaves any request pending and the hidden state unchanged.
    if (gText.msgHideCount <= 0) return;
    const int32_t n = gText.msgHideCount < kMsgHideEntries ? gText.msgHideCount : kMsgHideEntries;
    // A show asked for while nothing is hidden waits: if a hide is pending too, this call hides
    // and the next one shows.
    if (gMsgHidden != 0 && gText.msgShowRequest != 0) {
        for (int32_t i = 0; i < n; ++i) {
            CharRec* r = SCRcharAt(gText.msgHideList[size_t(i)].object);
            if (!r) continue;
            const int32_t mode = gText.msgHideList[size_t(i)].mode;
            // Other modes pop the stack: depth 2 takes slot 1 and leaves depth 1. A show request
            // of 2 pops nothing, to pair with a hide request of 2, which pushes nothing.
            if (mode == 0) r->shown = 0;
            else if (mode == 1) r->shown = 1;
            else if (gText.msgShowRequest != 2 && r->visDepth > 0 && r->visDepth <= 3)
                r->shown = r->visStack[size_t(--r->visDepth)];
            r->changed = 1;
        }
        gText.msgShowRequest = 0;
        gMsgHidden = 0;
        gTextQuality = gText.textQualitySaved;
        gGraphics.draw.redrawAll = 1;
    } else if (gMsgHidden == 0 && (gText.msgHideRequest & 0xFF) != 0) {
        for (int32_t i = 0; i < n; ++i) {
            CharRec* r = SCRcharAt(gText.msgHideList[size_t(i)].object);
            if (!r) continue;
            // With three values already on the stack the push is skipped, but the character is
            // still hidden.
            if (gText.msgHideRequest != 2 && r->visDepth >= 0 && r->visDepth < 3)
                r->visStack[size_t(r->visDepth++)] = r->shown;
            r->shown = 0;
            r->changed = 1;
        }
        gMsgHidden = gText.msgHideRequest;
        gText.textQualitySaved = gTextQuality;
        gText.msgHideRequest = 0;
        gGraphics.draw.redrawAll = 1;
    }
}

void TXTmsgSettingsIO(int32_t mode, const std::array<int32_t, 8>& vars) {
    if (mode != 0 && mode != 1) return;
    static constexpr uint32_t kModeBits[2] = {kModeSkipUnread, kModeStopAtChoice};
    for (int32_t read = 0; read < 2; ++read) {
        // Pass 0 uses vars 0-3 and pass 1 uses 4-7, so pass 1 finds its voice variable in vars[6]
        // and its switch in the bit of value 2.
        const size_t at = size_t(4 * read);
        const int32_t speedVar = vars[at], autoVar = vars[at + 1], voiceVar = vars[at + 2], modeVar = vars[at + 3];
        const int32_t voiceBit = 1 << read;
        const uint32_t modeBit = kModeBits[read];
        auto inside = [](int32_t v) { return v >= 0 && v < kVarCount; };
        if (mode == 0) {
            if (inside(speedVar)) SCRsetVar(speedVar, gText.textSpeed[size_t(read)]);
            if (inside(autoVar)) SCRsetVar(autoVar, gText.autoWait[size_t(read)]);
            if (inside(voiceVar)) SCRsetVar(voiceVar, (gMsgOptions & voiceBit) ? 1 : 0);
            if (inside(modeVar)) SCRsetVar(modeVar, (gScriptModeFlags & modeBit) ? 1 : 0);
        } else {
            if (inside(speedVar)) gText.textSpeed[size_t(read)] = SCRgetVar(speedVar);
            if (inside(autoVar)) gText.autoWait[size_t(read)] = SCRgetVar(autoVar);
            if (inside(voiceVar))
                gMsgOptions = SCRgetVar(voiceVar) ? (gMsgOptions | voiceBit) : (gMsgOptions & ~voiceBit);
            if (inside(modeVar))
                SYSsetModeFlags(modeBit, SCRgetVar(modeVar) != 0 ? ModeOp::Set : ModeOp::Clear, ModeBy::Direct);
        }
    }
}
