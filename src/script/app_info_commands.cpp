// GetAppInfo and SetAppInfo as script handlers (both keep still during a message replay).
#include "script/app_info_commands.h"

#include "platform/app_info.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

// An id whose kind is neither 1 nor 2 leaves the variables alone. The count test covers integer
// entries too, so a count of 0 stores nothing for either kind.
void SYSgetAppInfo(int32_t v, int32_t count, int32_t id) {
    if (v < 0 || count <= 0) return;
    const int32_t kind = SYSappInfoKind(id);
    if (kind == 1) SCRstoreText(v, count, SYSappInfoString(id));
    else if (kind == 2) SCRsetVar(v, SYSappInfoInt(id));
}

void SYSsetAppInfo(int32_t id, int32_t v) {
    if (v >= 0) {
        const int32_t kind = SYSappInfoKind(id);
        if (kind == 1) SYSsetAppInfoString(id, SCRvarString(v));
        else if (kind == 2) SYSsetAppInfoInt(id, SCRgetVar(v));
    }
    // Comes after the store, so a text just written to entry 0 is there when the title is applied.
    if (id == 0) SYSapplyAppTitle();
}

namespace {


void CmdGetAppInfo(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Declarators initialise left to right, which fixes the order the cursor is read in; as
    // arguments of a single call that order would be unspecified.
    const int32_t v = SCRargInt(c, -1), count = SCRargInt(c, 0), id = SCRargInt(c, -1);
    SYSgetAppInfo(v, count, id);
}

void CmdSetAppInfo(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t id = SCRargInt(c, -1), v = SCRargInt(c, -1);
    SYSsetAppInfo(id, v);
}

}  // namespace

void SYSbindAppInfoCommands() {
    SCRbindHandler("GetAppInfo", CmdGetAppInfo);
    SCRbindHandler("SetAppInfo", CmdSetAppInfo);
}
