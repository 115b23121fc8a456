// GetAppInfo and SetAppInfo as script handlers (both keep still during a message replay).
#include "platform/app_info.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"

namespace {

int32_t argInt(ArgCursor& c, int32_t preset) {
    SCRgetInt(c, preset);
    return preset;
}

void CmdGetAppInfo(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t v = argInt(c, -1), count = argInt(c, 0), id = argInt(c, -1);
    SYSgetAppInfo(v, count, id);
}

void CmdSetAppInfo(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t id = argInt(c, -1), v = argInt(c, -1);
    SYSsetAppInfo(id, v);
}

}  // namespace

void SYSbindAppInfoCommands() {
    SCRbindHandler("GetAppInfo", CmdGetAppInfo);
    SCRbindHandler("SetAppInfo", CmdSetAppInfo);
}
