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

int32_t gNoSmoothText = 0;

std::array<MsgHideEntry, kMsgHideEntries> gMsgHideList{};
int32_t gMsgHideCount = 0;
int32_t gMsgHideRequest = 0;
int32_t gMsgShowRequest = 0;
int32_t gTextQualitySaved = 0;
std::array<int32_t, 2> gTextSpeed{};
std::array<int32_t, 2> gAutoWait{};
std::array<TextExtents, kMsgObjects> gMsgRectObj{};
std::array<int32_t, 4> gMsgVoice{};
std::array<std::array<int32_t, 4>, kMsgObjects> gMsgVoiceObj{};
std::array<int32_t, 2> gMsgFace{};
PenOffset gPenAdjust{}, gPenAdjust2{};
int32_t gReplayWindow = 0;
int32_t gPageTextState = 0;
int32_t gPageVoiceDone = 0;
int32_t gPageKind = 0;
int32_t gReplayPageKind = 0;

void TXTmsgKeyMasksInit() { gMsgKeyMasks = kDefaultMsgKeyMasks; }

void TXTmsgHideUpdate() {
    if (gMsgHideCount <= 0) return;
    const int32_t n = gMsgHideCount < kMsgHideEntries ? gMsgHideCount : kMsgHideEntries;
    if (gMsgHidden != 0 && gMsgShowRequest != 0) {
        for (int32_t i = 0; i < n; ++i) {
            CharRec* r = SCRcharAt(gMsgHideList[size_t(i)].object);
            if (!r) continue;
            const int32_t mode = gMsgHideList[size_t(i)].mode;
            if (mode == 0) r->shown = 0;
            else if (mode == 1) r->shown = 1;
            else if (gMsgShowRequest != 2 && r->visDepth > 0 && r->visDepth <= 3)
                r->shown = r->visStack[size_t(--r->visDepth)];
            r->changed = 1;
        }
        gMsgShowRequest = 0;
        gMsgHidden = 0;
        gTextQuality = gTextQualitySaved;
        gGraphics.draw.redrawAll = 1;
    } else if (gMsgHidden == 0 && (gMsgHideRequest & 0xFF) != 0) {
        for (int32_t i = 0; i < n; ++i) {
            CharRec* r = SCRcharAt(gMsgHideList[size_t(i)].object);
            if (!r) continue;
            if (gMsgHideRequest != 2 && r->visDepth >= 0 && r->visDepth < 3)
                r->visStack[size_t(r->visDepth++)] = r->shown;
            r->shown = 0;
            r->changed = 1;
        }
        gMsgHidden = gMsgHideRequest;
        gTextQualitySaved = gTextQuality;
        gMsgHideRequest = 0;
        gGraphics.draw.redrawAll = 1;
    }
}

void TXTmsgSettingsIO(int32_t mode, const std::array<int32_t, 8>& vars) {
    if (mode != 0 && mode != 1) return;
    static constexpr uint32_t kModeBits[2] = {kModeSkipUnread, kModeStopAtChoice};
    for (int32_t read = 0; read < 2; ++read) {
        const size_t at = size_t(4 * read);
        const int32_t speedVar = vars[at], autoVar = vars[at + 1], voiceVar = vars[at + 2], modeVar = vars[at + 3];
        const int32_t voiceBit = 1 << read;
        const uint32_t modeBit = kModeBits[read];
        auto inside = [](int32_t v) { return v >= 0 && v < kVarCount; };
        if (mode == 0) {
            if (inside(speedVar)) SCRsetVar(speedVar, gTextSpeed[size_t(read)]);
            if (inside(autoVar)) SCRsetVar(autoVar, gAutoWait[size_t(read)]);
            if (inside(voiceVar)) SCRsetVar(voiceVar, (gMsgOptions & voiceBit) ? 1 : 0);
            if (inside(modeVar)) SCRsetVar(modeVar, (gScriptModeFlags & modeBit) ? 1 : 0);
        } else {
            if (inside(speedVar)) gTextSpeed[size_t(read)] = SCRgetVar(speedVar);
            if (inside(autoVar)) gAutoWait[size_t(read)] = SCRgetVar(autoVar);
            if (inside(voiceVar))
                gMsgOptions = SCRgetVar(voiceVar) ? (gMsgOptions | voiceBit) : (gMsgOptions & ~voiceBit);
            if (inside(modeVar))
                SYSsetModeFlags(modeBit, SCRgetVar(modeVar) != 0 ? ModeOp::Set : ModeOp::Clear, ModeBy::Direct);
        }
    }
}

void TXTmsgStateInit() {
    gMsgHidden = 0;
    gCursorHide = 0;
    gNoSmoothText = 0;
    TXTmsgKeyMasksInit();
    gMsgHideList = {};
    gMsgHideCount = 0;
    gMsgHideRequest = 0;
    gMsgShowRequest = 0;
    gFaceConv = {};
    gTextQualitySaved = 0;
    gTextSpeed = {};
    gAutoWait = {};
    gMsgRectObj = {};
    gMsgVoice = {};
    gMsgVoiceObj = {};
    gMsgFace = {};
    gPenAdjust = {};
    gPenAdjust2 = {};
    gReplayWindow = 0;
    gPageTextState = 0;
    gPageVoiceDone = 0;
    gPageKind = 0;
    gReplayPageKind = 0;
}
