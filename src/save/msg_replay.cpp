// The message replay: "IMsgDisp" calls into a visited page at its IPageStart with the
// replay on, so that its message commands draw the text again into a chosen window; the
// page's IPageEnd records each message, runs on into continuation pages and returns.
#include <cstring>
#include <string>

#include "save/info_files.h"
#include "common/i18n.h"
#include "save/mode_flags.h"
#include "save/page_flow.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/slots.h"
#include "text/msg_state.h"
#include "text/palettes.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kStatusReplayOff = 0xCC;  // skip, auto and advance keys

void endReplay() {
    SYSsetModeFlags(kModeReplay, ModeOp::Clear, ModeBy::Direct);
    gScript.replayTask = nullptr;
    gText.curPalette = 0;
    gMsgKeyMasks.status |= kStatusReplayOff;
}

// The page's IPageStart, or -1 when its module does not load or the offset is not in it.
int32_t enterPage(int32_t page) {
    const char* name = SAVinfoFileName(gSave.pageTable.scriptKeys[size_t(page)]);
    if (!name) return -1;
    const std::string module(name, strnlen(name, 32));
    const int32_t slot = SCRloadScript(-1, module);
    const ScriptSlot* s = SCRslot(slot);
    const int32_t off = gSave.pageTable.offsets[size_t(page)];
    if (!s || off < 0 || off % 8 || off / 8 >= s->tokenCount()) return -1;
    SAVenterModule(module, slot, off / 8);
    return off / 8;
}

void CmdIMsgDisp(ArgCursor& c) {
    const int32_t p = SCRargInt(c, 0), w = SCRargInt(c, 0), t = SCRargInt(c, -1);
    int32_t f = SCRargInt(c, -1);
    const int32_t stack = SAVcallSlotForPush();
    if (stack < 0 || !SAVpushReturnFrame(stack)) return;
    const int32_t page = SAVpageNumber(p);
    // A page whose script is not there leaves no frame behind: the command does nothing.
    if (page < 0 || enterPage(page) < 0) {
        SAVdropFrame(stack);
        return;
    }
    if (f == -1) f = gSave.pageTable.flags[size_t(page)];
    gText.replayPageKind = (f >> 12) & 0xF;
    SYSsetModeFlags(kModeReplay, ModeOp::Set, ModeBy::Direct);
    gScript.replayTask = gScript.curTask;
    gText.replayWindow = w;
    gScript.replayTarget = t;
    SAVreplayPalette();
    gMsgKeyMasks.status = (gMsgKeyMasks.status & ~0xFFu) | (gMsgKeyMasks.status & 0x33u);
}

}  // namespace

void SAVreplayPalette() { gText.curPalette = TXTisReplayTarget() ? 5 : 3; }

void SAVreplayPageEnd() {
    TextWindow& w = TXTfindWindow(gText.replayWindow);
    const int32_t s = TXTwindowScale(w);
    // Records past the last message object are not kept.
    if (gScript.replayCount >= 0 && gScript.replayCount < kMsgObjects) {
        const size_t n = size_t(gScript.replayCount);
        gText.msgRectObj[n] = gText.extents;
        if (gText.pageVoiceDone) gText.msgVoiceObj[n] = gText.msgVoice;
        else gText.msgVoiceObj[n][0] = -1;
    }
    const RECT at{w.penX / s, w.penY / s, w.penX / s, w.penY / s};
    gText.extents.r[0] = gText.extents.r[1] = at;
    const int64_t next = int64_t(gSave.histIndex) + gScript.replayCount + 1;
    if (next >= 1 && next < gSave.histCount && (SAVpageFlagsOf(gSave.history.ids[size_t(next)]) & kPageContinuation)) {
        ++gScript.replayCount;
        SAVreplayPalette();
        return;
    }
    const int32_t stack = SCRcallSlotOf(gScript.curTaskNo);
    if (gScript.callDepth[size_t(stack)] <= 0) {
        SAVstackMessage(gsx::trMark("Call stack under.\n"));
        gScript.vmFlags |= kVmAbort;
        endReplay();
        return;
    }
    const CallFrame f = gScript.callStacks[size_t(stack)][size_t(--gScript.callDepth[size_t(stack)])];
    endReplay();
    // A caller's module that does not load ends the replay all the same; the task goes on
    // after the page end, as a return into a missing module does.
    const std::string name(f.moduleName, strnlen(f.moduleName, sizeof f.moduleName));
    const int32_t slot = SCRloadScript(-1, name);
    const ScriptSlot* m = SCRslot(slot);
    const int32_t off = f.returnOffset;
    if (!m || off < 0 || off % 8 || off / 8 > m->tokenCount()) return;
    SAVenterModule(name, slot, off / 8);
}

void SAVbindReplayCommands() { SCRbindHandler("IMsgDisp", CmdIMsgDisp); }
