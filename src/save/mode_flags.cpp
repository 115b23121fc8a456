/*
 * Lets scripts read and change the mode word and set the global page flags, and carries out
 * pending requests to stop auto or skip. The commands do nothing during a replay.
 */
#include "save/mode_flags.h"

#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/text_services.h"


namespace {

// Clears the keys from all five words, so that no later reader in the frame sees them as a press,
// release, hold or repeat.
void dropButtons(uint32_t mask) {
    KeyStatusWords& w = gPlatform.input.words;
    w.pressed &= ~mask;
    w.released &= ~mask;
    w.held &= ~mask;
    w.fastRepeat &= ~mask;
    w.slowRepeat &= ~mask;
}

void CmdISkipGet(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    SCRsetVar(var, int32_t(gScriptModeFlags));
}

void CmdISkipSet(ArgCursor& c) {
    const int32_t value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    // An omitted op is 0 and replaces the whole word; only 1 and 2 leave the other bits to stand.
    const ModeOp how = op == 1 ? ModeOp::Set : op == 2 ? ModeOp::Clear : ModeOp::Replace;
    SYSsetModeFlags(uint32_t(value), how, ModeBy::Request);
}

void CmdIGblPageMode(ArgCursor& c) {
    const int32_t flags = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    gSave.progress.gblPageMode = flags;
}

}  // namespace

void SAVapplyStopRequests() {
    if (gScriptModeFlags & kModeStopAuto) {
        // The request bit is cleared together with the run it ends; left set, it would stop the
        // next auto run too.
        SYSsetModeFlags(kModeStopAuto | kModeAutoRequested | kModeAuto | kModeRunning, ModeOp::Clear, ModeBy::Direct);
        dropButtons(gMsgKeyMasks.mask[9]);
    }
    if (gScriptModeFlags & kModeStopSkip) {
        SYSsetModeFlags(kModeStopSkip | kModeSkipRequested | kModeSkipping | kModeRunning, ModeOp::Clear,
                        ModeBy::Direct);
        dropButtons(gMsgKeyMasks.mask[7]);
    }
}

void SAVbindModeCommands() {
    SCRbindHandler("ISkipGet", CmdISkipGet);
    SCRbindHandler("ISkipSet", CmdISkipSet);
    SCRbindHandler("IGblPageMode", CmdIGblPageMode);
}
