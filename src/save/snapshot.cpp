/*
 * Copies live script variables into the current snapshot on a script command, and reads single
 * saved ones from a given snapshot.
 */
#include "save/snapshot.h"

#include "common/index_range.h"
#include "common/le.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

// Only indices inside both the variables and the saved area are copied.
void CmdIChgSaveReg(ArgCursor& c) {
    const int32_t first = SCRargInt(c, 0), count = SCRargInt(c, 0);
    // Both arguments are read before this return, so a guarded call still consumes them.
    if (SCRreplayGuarded()) return;
    // First 1998 with count 5 copies only 1998 and 1999.
    const gsx::IndexRange vars = gsx::indicesInside(first, count, int64_t(snap::kSavedVariables));
    for (int64_t v = vars.begin; v < vars.end; ++v)
        gsx::writeLE32(&gSave.snapshot.bytes[snap::kVariables + 4 * size_t(v)], uint32_t(SCRgetVar(int32_t(v))));
}

}  // namespace

int32_t SAVsnapshotVar(const SaveSnapshot& s, int32_t i) {
    if (i < 0 || i >= int32_t(snap::kSavedVariables)) return 0;
    // Variable 10 sits at byte 144920 + 40 = 144960.
    return gsx::readLE32s(&s.bytes[snap::kVariables + 4 * size_t(i)]);
}

void SAVbindSnapshotCommands() { SCRbindHandler("IChgSaveReg", CmdIChgSaveReg); }
