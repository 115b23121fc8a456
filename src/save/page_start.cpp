// Page start: the page's id and history, its snapshot, the read state with the skip rules
// for unread pages, and the page hook. "IPageReset" clears the page state.
#include "common/well_known.h"
#include "save/global_save.h"
#include "save/mode_flags.h"
#include "save/page_flow.h"
#include "save/page_state.h"
#include "save/progress_state.h"
#include "save/quick_ring.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot_services.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "text/msg_state.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// The request and the running skip are cleared together, so a pending request cannot start the
// skip again.
constexpr uint32_t kSkipBits = kModeSkipRequested | kModeSkipping;

void startTextState(int32_t pageFlags) {
    if (pageFlags & kPageContinuation) {
        // A continuation keeps the low four bits and the pen adjustment, drops bits 5-7 and sets
        // bit 4: 0xE1 becomes 0x11.
        gText.pageTextState = (gText.pageTextState & ~0xE0) | 0x10;
    } else {
        gText.pageTextState = 1;
        gText.penAdjust = {};
    }
    gText.pageVoiceDone = 0;
}

void readState(int32_t page) {
    // The old value must be saved before the next line replaces it. The first rule below stops the
    // skip only on the step from a read page to an unread one, the second on any unread page.
    gSave.prevPageRead = gPageRead;
    gPageRead = SAVisPageRead(page);
    if ((gScriptModeFlags & kModeSkipUnreadAfterRead) && !gPageRead && gSave.prevPageRead)
        SYSsetModeFlags(kSkipBits, ModeOp::Clear, ModeBy::Direct);
    if ((gScriptModeFlags & kModeSkipUnread) && !gPageRead) SYSsetModeFlags(kSkipBits, ModeOp::Clear, ModeBy::Direct);
}

// The variables hold class bits that line up with page flag bits 24-31: class 0x01 meets flag
// 0x01000000. An excluded class wins over a wanted one.
bool hooked(int32_t pageFlags) {
    const uint32_t classes = uint32_t(SCRgetVar(kVarPageHookClasses));
    const uint32_t excluded = uint32_t(SCRgetVar(kVarPageHookExcluded));
    return classes != 0 && (uint32_t(pageFlags) & (classes << 24)) && !(uint32_t(pageFlags) & (excluded << 24));
}

void callHook() {
    const int32_t stack = SAVcallSlotForPush();
    // The frame records the running module, so it must be pushed before SAVenterModule changes
    // that module.
    if (stack < 0 || !SAVpushReturnFrame(stack)) return;
    int32_t slot = 0;
    const int32_t ip = SCRfindExtLabel(&slot, -1, gSave.pageHookScript, gSave.pageHookLabel, true);
    // A label that is not there leaves no frame behind: the page goes on as if unhooked.
    if (ip < 0) {
        SAVdropFrame(stack);
        return;
    }
    SAVenterModule(gSave.pageHookScript, slot, ip);
}

void CmdIPageStart(ArgCursor& c) {
    const int32_t p = SCRargInt(c, 0);
    SCRargInt(c, 0);  // the compiled flags; the page table has them
    // The kind goes into bits 28-31, so page 5 of kind 2 gets id 0x20000005.
    const int32_t ownId = int32_t((uint32_t(gText.pageKind) << 28) | uint32_t(p));
    const int32_t pageFlags = SAVpageFlagsOf(ownId);
    // The text state is set for a replayed page too; the steps after the guard are for normal
    // running only.
    startTextState(pageFlags);
    if (SCRreplayGuarded()) return;
    SAVflushReadMarksIfDue();
    gSave.pageStartOffset = gScript.stmtStart * int32_t(sizeof(ScrToken));
    gPageId = ownId;
    // The global page mode affects the history and the snapshot, while the ring and the hook get
    // the page's own flags.
    const int32_t F = pageFlags | gSave.progress.gblPageMode;
    if (!(F & kPageNoHistory)) {
        if (const int32_t key = SAVrunningModuleKey()) SAVhistoryVisit(gPageId, key);
    }
    // The snapshot comes after the visit so that the history it stores includes this page.
    SAVtakeSnapshot(F);
    SAVringPageStart(pageFlags);
    SAVapplyStopRequests();
    readState(SAVpageNumber(gPageId));
    gSave.autoWaitAcc = 0;
    // The hook is last because it moves the task into another module.
    if (hooked(pageFlags)) callHook();
}

void CmdIPageReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    gText.penAdjust = {};
    gText.pageVoiceDone = 0;
    // The next page start copies this 0 into prevPageRead, so the read-to-unread rule does not
    // stop a skip on that page.
    gPageRead = 0;
    gText.pageTextState = 1;
    gSave.prevPageRead = 1;
    SYSsetModeFlags(kSkipBits | kModeAutoRequested | kModeAuto, ModeOp::Clear, ModeBy::Direct);
}

}  // namespace

void SAVbindPageCommands() {
    SCRbindHandler("IPageStart", CmdIPageStart);
    SCRbindHandler("IPageReset", CmdIPageReset);
    SAVbindPageEndCommand();
    SAVbindHistoryCommands();
    SAVbindReplayCommands();
}
