// Message blocks and MsgOut: text shown unit by unit at the window's speed, or whole.
#include <cstring>

#include "common/char_record.h"
#include "common/cp932.h"
#include "graphics/auto_display.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/shared_state.h"
#include "text/escapes.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr int32_t kPosOffsetMask = 0x0FFFFFFF;

bool replayed() { return (gScriptModeFlags & kModeReplay) && gScript.curTask && gScript.curTask == gScript.replayTask; }

// Does nothing for a replayed task, so a replay neither applies stop requests nor clears the pen
// offsets.
void serviceStops() {
    if (replayed()) return;
    gMsgHooks.applyStopRequests();
    gText.penAdjust = {};
    gText.penAdjust2 = {};
}

int32_t truncFloat(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    // Written as a negated range so that NaN fails it too. -2147483904 is the next float below
    // -2147483648, which therefore still converts. varPos then refuses INT32_MIN as an index.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
    return int32_t(f);
}

// The offset is stored plus 1 so that 0 can mean no text, and the limit keeps that sum inside the
// low 28 bits. Variable 3 has byte offset 12 and gives 0x2000000D.
int32_t makePos(int32_t area, int64_t offset, int64_t size) {
    if (offset < 0 || offset >= size || offset >= kPosOffsetMask) return 0;
    return (area << 28) | int32_t(offset + 1);
}

int32_t varPos(int32_t var) {
    return var >= 0 && var < kVarCount ? makePos(kMsgPosVars, int64_t(var) * 4, kVarCount * 4) : 0;
}

std::string_view upToZero(const char* p, size_t room) {
    const void* nul = std::memchr(p, 0, room);
    return {p, nul ? size_t(static_cast<const char*>(nul) - p) : room};
}

}  // namespace

int32_t TXTmsgPosOf(const ScrToken& a) {
    const int32_t v = a.value;
    // The operand either is the index of the text or names a variable that holds the index: an int
    // 5 means text from variable 5, while a global 5 whose value is 9 means text from variable 9.
    switch (SCRtag(a)) {
        case kTagString: return makePos(kMsgPosData, v, int64_t(gScript.argStrings.size()));
        case kTagInt:
        case kTagGlobalText: return varPos(v);
        case kTagFloat: return varPos(truncFloat(v));
        case kTagGlobal: return varPos(SCRgetVar(v));
        case kTagGlobalFloat: return varPos(truncFloat(SCRgetVar(v)));
        case kTagLocal: return varPos(SCRgetLocal(gScript.curTaskNo, v));
        case kTagLocalFloat: return varPos(truncFloat(SCRgetLocal(gScript.curTaskNo, v)));
        case kTagLocalText:
            return v >= 0 && v < kLocalCount ? makePos(kMsgPosLocals, int64_t(v) * 4, kLocalCount * 4) : 0;
        default: return 0;
    }
}

// Bounds are checked again because the position is kept in the task between runs of the command.
// The view points into live storage, and a locals position is read from the current task's block,
// so it holds only for the task it was made in.
std::string_view TXTmsgText(int32_t pos) {
    if (pos <= 0) return {};
    const int64_t off = int64_t(pos & kPosOffsetMask) - 1;
    switch (pos >> 28) {
        case kMsgPosData:
            if (off < 0 || off >= int64_t(gScript.argStrings.size())) return {};
            return upToZero(gScript.argStrings.data() + off, gScript.argStrings.size() - size_t(off));
        case kMsgPosVars:
            if (off < 0 || off >= int64_t(kVarCount) * 4) return {};
            return upToZero(reinterpret_cast<const char*>(gScript.vars.data()) + off,
                            size_t(kVarCount) * 4 - size_t(off));
        case kMsgPosLocals: {
            if (off < 0 || off >= int64_t(kLocalCount) * 4 || gScript.curTaskNo < 0 || gScript.curTaskNo >= kTaskCount)
                return {};
            const char* base =
                reinterpret_cast<const char*>(gScript.locals.data() + size_t(gScript.curTaskNo) * kLocalCount);
            return upToZero(base + off, size_t(kLocalCount) * 4 - size_t(off));
        }
        default: return {};
    }
}

size_t TXTunitLength(std::string_view t) {
    if (t.empty()) return 0;
    const uint8_t c = uint8_t(t[0]);
    return (c == '#' || c == '\\' || gsx::isLeadByte(c)) && t.size() > 1 ? 2 : 1;
}

void TXTbeginCommand() {
    const int32_t i = gScript.curTask ? gScript.curTask->textWindow : 0;
    // A window number out of range falls back to window 0.
    gText.curWindow = &gText.windows[size_t(i >= 0 && i < kTextWindows ? i : 0)];
    gText.curWindowId = gText.curWindow->id;
    serviceStops();
}

bool TXTprogressive() {
    const TextWindow* w = gText.curWindow;
    if (!w || w->speed <= 0 || w->instant != 0) return false;
    if ((gMsgKeyMasks.status & 1) && (gPlatform.input.words.slowRepeat & gMsgKeyMasks.mask[1])) return false;
    const uint32_t mode = gScriptModeFlags;
    if (mode & kModeSkipping) return false;
    // A replayed task gets its text at once.
    return !replayed();
}

void CmdOpenMsg(ArgCursor& c) {
    int32_t n = SCRargInt(c, 0);
    serviceStops();
    if (replayed()) n = gText.replayWindow;
    // An id that no window has selects window 0.
    int32_t idx = 0;
    for (int32_t i = 0; i < kTextWindows; ++i)
        if (gText.windows[size_t(i)].id == n) {
            idx = i;
            break;
        }
    if (gScript.curTask) gScript.curTask->textWindow = idx;
    TextWindow& w = gText.windows[size_t(idx)];
    gText.curWindow = &w;
    gText.curWindowId = w.id;
    w.speed = gText.textSpeed[gPageRead ? 1 : 0];
    w.waitState = 0;
    w.instant = 0;
}

void CmdCloseMsg(ArgCursor&) {
    serviceStops();
    // The task keeps its textWindow, so a later MsgOut makes the same window current again.
    gText.curWindow = nullptr;
    gText.curWindowId = 0;
}

void CmdMsgOut(ArgCursor& c) {
    CharRec* task = gScript.curTask;
    if (!task) return;
    const int32_t i = task->textWindow;
    gText.curWindow = &gText.windows[size_t(i >= 0 && i < kTextWindows ? i : 0)];
    gText.curWindowId = gText.curWindow->id;
    // The command is entered again until its text is done. A nonzero msgPos means text is under
    // way, so the operand is read only at the start.
    if (task->msgPos == 0) {
        ScrToken a = SCRmakeOperand(kTagRuntime, 0);
        SCRgetArg(c, a);
        task->msgPos = TXTmsgPosOf(a);
        if (task->msgPos == 0) return;
    }
    serviceStops();
    TextWindow& w = *gText.curWindow;
    CharRec* wc = SCRcharAt(w.id);
    // No character to draw into: the text is consumed, nothing drawn or timed.
    if (!wc) {
        task->msgPos = 0;
        return;
    }
    const int32_t S = w.speed;
    int32_t& A = wc->waitTimer;
    const std::string_view rest = TXTmsgText(task->msgPos);
    auto settle = [&] {
        // One unit's time is taken off and the rest kept, so the pace does not drift. With speed
        // 30 and a 16 ms period, A goes 16, 32, a unit is drawn and 2 is left; the next goes 18,
        // 34.
        if (S <= 0) A = 0;
        else if (A >= S) A -= S;
        wc->changed = 1;
    };
    if (TXTprogressive()) {
        // Until enough time has gathered, the position stays put and the task waits. kVmRepeat
        // below asks for another run, where the next unit needs no wait if A still covers it.
        if (A < S) {
            A += gPlatform.framePeriodMs;
            gScript.vmFlags |= kVmWait;
            return;
        }
        const size_t n = TXTunitLength(rest);
        if (n > 0) TXTdrawA(rest.substr(0, n));
        settle();
        // Empty text has n 0 and size 0, so it ends here instead of repeating.
        if (n < rest.size()) {
            task->msgPos += int32_t(n);
            gScript.vmFlags |= kVmRepeat;
        } else {
            task->msgPos = 0;
        }
        return;
    }
    // At once: the whole rest in one call, however long.
    if (!rest.empty()) TXTdrawA(rest);
    settle();
    task->msgPos = 0;
    ADBhurrySlots();
}

void TXTbindMessageCommands() {
    SCRbindHandler("MsgOut", CmdMsgOut);
    SCRbindHandler("{", CmdOpenMsg);
    SCRbindHandler("}", CmdCloseMsg);
    TXTbindMsgWindowCommands();
    TXTbindEscapeCommands();
}
