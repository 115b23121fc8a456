// GetAppInfo and SetAppInfo as script handlers (both keep still during a message replay).
#include "platform/app_info.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"

namespace {


void CmdGetAppInfo(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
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
