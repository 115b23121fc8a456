// ChipMode, ChipAlloc, ChipPrm, ChipDel and ChipUpdate.
#include "common/arith.h"
#include "common/ops.h"
#include "compositor/ext_prm.h"
#include "graphics/chips.h"
#include "graphics/cmd_util.h"
#include "graphics/effect_commands.h"
#include "graphics/graphics_state.h"
#include "platform/system/environment.h"
#include "script/command_table.h"

using namespace gcmd;

namespace {

void CmdChipMode(ArgCursor& c) {
    if (inert()) return;
    gGraphics.chipMode = SCRargInt(c, 0);
}

void CmdChipAlloc(ArgCursor& c) {
    if (inert()) return;
    const int32_t var = SCRargInt(c, -1), kind = SCRargInt(c, -1);
    const int32_t start = SCRargInt(c, 0), perChip = SCRargInt(c, 0), end = SCRargInt(c, 0);
    const int32_t surface = SCRargInt(c, 0), size = SCRargInt(c, 0);
    const int32_t n = CHIPcreate(kind, start, perChip, end, surface, size);
    if (var >= 0) SCRsetVar(var, n);
}

// The operation codes of the shared applier, with 35 dividing unsigned.
bool knownOp(int32_t op) {
    switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 34:
        case 35: return true;
        default: return false;
    }
}

void CmdChipPrm(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, 0), word = SCRargInt(c, 0), value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (n < 1 || n > kChipRecords || word < 0 || word >= kChipWords) return;
    int32_t* w = gGraphics.chips[size_t(n)].w;
    if (w[1] < 1) return;
    int32_t& x = w[word];
    if (op == 35) x = int32_t(gsx::safeUDiv(uint32_t(x), uint32_t(value)));
    else if (knownOp(op)) x = gsx::applyOp(x, value, op);
    else if (value >= 0) SCRsetVar(value, x);
    if (word == 1) CHIPkeyWritten(n);
}

void CmdChipDel(ArgCursor& c) {
    if (inert()) return;
    CHIPfree(SCRargInt(c, 0));
}

// One statement runs at most 4,096 steps and about 260,000 record updates, a step's scan of
// the table counted as 32 (a step scans the whole table and updates every live record), each
// spawn tried and each record stepped past finding a free one as one (an emitter may try
// 4,096 a step, each failing where no character is free): emitters spawn for ever, so a
// larger count reaches no state that these steps do not, and would freeze the game for
// minutes.
constexpr int32_t kChipStepsPerStatement = 4096;
constexpr int64_t kChipWorkPerStatement = int64_t(1) << 18;
constexpr int64_t kChipScanWork = 32;

void CmdChipUpdate(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, 0);
    int64_t work = 0;
    int32_t i = 0;
    for (; i < n && gGraphics.chipLiveCount > 0; ++i) {
        if (i == kChipStepsPerStatement || work >= kChipWorkPerStatement) {
            SYSdebugOut("ChipUpdate:%d steps cut to %d\n", n, i);
            return;
        }
        work += kChipScanWork + gGraphics.chipLiveCount;
        const int64_t done = CHIPworkDone();
        CHIPupdateAll();
        work += CHIPworkDone() - done;
    }
}

}  // namespace

void CHIPbindCommands() {
    SCRbindHandler("ChipMode", CmdChipMode);
    SCRbindHandler("ChipAlloc", CmdChipAlloc);
    SCRbindHandler("ChipPrm", CmdChipPrm);
    SCRbindHandler("ChipDel", CmdChipDel);
    SCRbindHandler("ChipUpdate", CmdChipUpdate);
}
