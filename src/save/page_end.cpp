// Page end: the read mark, then a wait across frames for the decide key, the auto timer and
// the voice, or none while skipping. The window's wait state holds while the advance keys
// must first be seen released or while the messages are hidden.
#include "common/char_record.h"
#include "common/well_known.h"
#include "compositor/blt.h"
#include "platform/input/input_state.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/sound_manager.h"
#include "text/msg_state.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kDecide = 0x10;
constexpr uint32_t kExemptWindow = 0x80000000u;
constexpr uint32_t kStatusAdvance = 0x2, kStatusAutoStop = 0x80;
constexpr size_t kMaskAdvance = 2, kMaskAutoStop = 9;  // the Parts' masks 1 and 8

// A decide press over a message-window button belongs to the button.
bool overButton() { return SCRgetVar(kVarMwbtHovered) != 0 && (gPlatform.input.words.slowRepeat & kDecide); }

bool advancePresent() {
    return (gMsgKeyMasks.status & kStatusAdvance) &&
           (gPlatform.input.words.slowRepeat & gMsgKeyMasks.mask[kMaskAdvance]) && !overButton();
}

// Not the opposite of advancePresent: when the status bit is off, or decide is down over a button,
// both are false and the wait keeps its state.
bool advanceAbsent() {
    return (gMsgKeyMasks.status & kStatusAdvance) &&
           !(gPlatform.input.words.slowRepeat & gMsgKeyMasks.mask[kMaskAdvance]) && !overButton();
}

bool autoStopPressed() {
    return (gMsgKeyMasks.status & kStatusAutoStop) && SCRgetVar(kVarNoFastSkip) == 0 &&
           (gPlatform.input.words.held & gMsgKeyMasks.mask[kMaskAutoStop]) && !overButton();
}

// Bit 0 adds the offset, while bits 1 and 2 take away the pen and the character position. With
// offset 4, pen 48, scale 2 and character at 100, placement 1 gives 4 + 24 + 100 = 128 and
// placement 7 gives 4.
int32_t placed(uint32_t placement, int32_t offset, int32_t pen, int32_t s, int32_t charPos) {
    int32_t v = 0;
    if (placement & 1) v += offset;
    if (!(placement & 2)) v += pen / s;
    if (!(placement & 4)) v += charPos;
    return v;
}

void placeMark(TextWindow& w, int32_t s) {
    const CharRec* ch = SCRcharAt(w.id);
    const uint32_t p = uint32_t(w.markPlacement);
    w.markX = placed(p & 0xFF, w.markOffsetX, w.penX, s, ch ? ch->x : 0);
    w.markY = placed((p >> 8) & 0xFF, w.markOffsetY, w.penY, s, ch ? ch->y : 0);
    // The kind is in bits 8-11 of the page's flags, so 0x300 gives 3. It must be read before
    // endPage resets gPageId.
    w.markKind = (SAVpageFlagsOf(gPageId) >> 8) & 0xF;
}

void showMark(TextWindow& w, int32_t s) {
    w.markShown = 1;
    placeMark(w, s);
}

void endPage() {
    gScript.vmFlags |= kVmYield;
    gPageId = -1;
}

// Requests one present, then lets interval - 1 calls pass: with an interval of 3, calls 1, 4 and 7
// present. An interval of 1 or less presents at each call.
void presentWhileSkipping() {
    if (gSave.skipPresentCountdown > 0) {
        --gSave.skipPresentCountdown;
        return;
    }
    gSave.progress.presentRequest = 1;
    gSave.skipPresentCountdown = gSave.progress.skipPresentInterval > 1 ? gSave.progress.skipPresentInterval - 1 : 0;
}

// A pending hide or show of the listed characters takes this frame.
bool hideOrShow(TextWindow& w) {
    if (gText.msgHideCount <= 0 || (uint32_t(w.flags) & kExemptWindow)) return false;
    const bool show = gMsgHidden != 0 && gText.msgShowRequest != 0;
    const bool hide = gMsgHidden == 0 && (gText.msgHideRequest & 0xFF) != 0;
    if (!show && !hide) return false;
    TXTmsgHideUpdate();
    // After a hide the state is 1, so the key must be seen released before a new press can turn
    // the page.
    w.waitState = hide ? 1 : 0;
    gScript.vmFlags |= kVmWait;
    return true;
}

void autoWait(TextWindow& w, int32_t s) {
    if (!w.markShown) showMark(w, s);
    if (autoStopPressed()) {
        // With kModeAuto gone, the next frame of this page end goes to clickWait; the cleared mark
        // makes it start its own wait from the beginning.
        SYSsetModeFlags(kModeAutoRequested | kModeAuto, ModeOp::Clear, ModeBy::Direct);
        w.markShown = 0;
        gScript.vmFlags |= kVmWait;
        return;
    }
    gSave.autoWaitAcc += gPlatform.framePeriodMs;
    // Read pages use autoWait[1], others autoWait[0]. From zero, with 16 ms frames and a limit of
    // 1000, frame 63 is the first to reach it (1008). A voice still playing holds the page beyond
    // the limit.
    if (gSave.autoWaitAcc < gText.autoWait[gPageRead ? 1 : 0] || SNDisVoicePlaying(-1)) {
        gScript.vmFlags |= kVmWait;
        return;
    }
    w.markShown = 0;
    endPage();
}

// State 1 waits for the advance keys to be released, state 0 for a press. A key already down when
// the wait begins sets state 1, so one long press cannot turn several pages.
void clickWait(TextWindow& w, int32_t s) {
    if (!w.markShown && w.waitState == 0) {
        if (advancePresent()) w.waitState = 1;
        showMark(w, s);
    }
    if (w.waitState == 1) {
        if (advanceAbsent()) w.waitState = 0;
        gScript.vmFlags |= kVmWait;
        return;
    }
    if (!advancePresent()) {
        gScript.vmFlags |= kVmWait;
        return;
    }
    w.waitState = 0;
    w.markShown = 0;
    endPage();
}

// Runs again from the top in each frame of the wait; what must last between frames is kept in the
// window and gSave. The steps before the wait therefore have to bear repeating.
void CmdIPageEnd(ArgCursor& c) {
    const int32_t id = SCRargInt(c, 0), wait = SCRargInt(c, 1);
    if (SCRreplayGuarded()) {
        SAVreplayPageEnd();
        return;
    }
    TextWindow& w = TXTfindWindow(id);
    const int32_t s = TXTwindowScale(w);
    const RECT at{w.penX / s, w.penY / s, w.penX / s, w.penY / s};
    // Both extents shrink to an empty rectangle at the pen, in unscaled units, dropping the
    // finished message's area.
    gText.extents.r[0] = gText.extents.r[1] = at;
    SAVapplyStopRequests();
    if (gPageId != -1) {
        const int32_t page = SAVpageNumber(gPageId);
        // Marked before the wait, so a page counts as read once its end is reached, however it is
        // left. The test keeps later frames from marking it again.
        if (page >= 0 && !SAVisPageRead(page)) SAVmarkPageRead(page);
    }
    // A page waited on for a second writes the marks still waiting (a new page's own with them).
    SAVflushReadMarksIfDue();
    if (gScriptModeFlags & kModeSkipping) presentWhileSkipping();
    // The task stores the window's index, so w has to be an element of gText.windows.
    if (gScript.curTask) gScript.curTask->textWindow = int32_t(&w - gText.windows.data());
    gText.curWindow = &w;
    gText.curWindowId = w.id;
    const int32_t s2 = TXTwindowScale(w);
    // Without a wait the script runs on in the same frame, as kVmYield is not set here.
    if (wait == 0) {
        w.waitState = 0;
        w.markShown = 0;
        gPageId = -1;
        return;
    }
    // Must come before the hidden test below, which returns while gMsgHidden is set and would keep
    // a show request from being served.
    if (hideOrShow(w)) return;
    if (((gCursorHide >> 16) & 0xFF || gMsgHidden) && !(uint32_t(w.flags) & kExemptWindow)) {
        w.waitState = 1;
        gScript.vmFlags |= kVmWait;
        return;
    }
    // Tested after the hidden check, so skipping also halts while the messages are hidden.
    if (gScriptModeFlags & kModeSkipping) {
        w.waitState = 0;
        w.markShown = 0;
        endPage();
        return;
    }
    if (gScriptModeFlags & kModeAuto) autoWait(w, s2);
    else clickWait(w, s2);
}

}  // namespace

void SAVbindPageEndCommand() { SCRbindHandler("IPageEnd", CmdIPageEnd); }
