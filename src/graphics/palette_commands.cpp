// The palette, line-table and table-free commands as script handlers.
#include <string>

#include "graphics/data_table_pool.h"
#include "graphics/palette_tables.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {

int32_t argInt(ArgCursor& c, int32_t preset = 0) {
    SCRgetInt(c, preset);
    return preset;
}

std::string argStr(ArgCursor& c) {
    char buf[260] = {};
    SCRgetStr(c, buf);
    return buf;
}

void CmdPalAlloc(ArgCursor& c) {
    const int32_t t = argInt(c, -1), n = argInt(c);
    TBLallocPal(t, n);
}

void CmdPalLoad(ArgCursor& c) {
    const int32_t t = argInt(c, -1);
    const std::string file = argStr(c);
    const int32_t var = argInt(c, -1);
    int32_t entries = 0;
    TBLloadPal(t, file, entries);
    if (var >= 0) SCRsetVar(var, entries);
}

void CmdDataFreeHandler(ArgCursor& c) { CmdDataFree(argInt(c, -1)); }

void CmdPalGet(ArgCursor& c) {
    const int32_t t = argInt(c, -1), start = argInt(c), count = argInt(c), var = argInt(c, -1);
    TBLgetPal(t, start, count, var);
}

void CmdPalSet(ArgCursor& c) {
    const int32_t t = argInt(c, -1), index = argInt(c, -1), colour = argInt(c), mode = argInt(c), level = argInt(c);
    TBLsetPalEntry(t, index, uint32_t(colour), mode, level);
}

void CmdPalSetGroup(ArgCursor& c) {
    const int32_t t = argInt(c, -1), mask = argInt(c), orValue = argInt(c), match = argInt(c), colour = argInt(c),
                  mode = argInt(c), level = argInt(c);
    TBLsetPalGroup(t, uint32_t(mask), uint32_t(orValue), uint32_t(match), uint32_t(colour), mode, level);
}

void CmdLTblAlloc(ArgCursor& c) {
    const int32_t t = argInt(c, -1), rows = argInt(c);
    TBLallocLTbl(t, rows);
}

void CmdLTblLoad(ArgCursor& c) {
    const int32_t t = argInt(c, -1);
    const std::string file = argStr(c);
    const int32_t var = argInt(c, -1);
    int32_t rows = 0;
    TBLloadLTbl(t, file, rows);
    if (var >= 0) SCRsetVar(var, rows);
}

void CmdLTblSet(ArgCursor& c) {
    const int32_t t = argInt(c, -1), row = argInt(c, -1), var = argInt(c, -1);
    TBLsetLTblRow(t, row, var);
}

void CmdLTblSet2(ArgCursor& c) {
    const int32_t t = argInt(c, -1), row = argInt(c), count = argInt(c), column = argInt(c, -1), value = argInt(c);
    TBLsetLTblColumn(t, row, count, column, value);
}

}  // namespace

void TBLbindTableCommands() {
    SCRbindHandler("PalAlloc", CmdPalAlloc);
    SCRbindHandler("PalLoad", CmdPalLoad);
    SCRbindHandler("PalFree", CmdDataFreeHandler);
    SCRbindHandler("PalGet", CmdPalGet);
    SCRbindHandler("PalSet", CmdPalSet);
    SCRbindHandler("PalSetGroup", CmdPalSetGroup);
    SCRbindHandler("LTblAlloc", CmdLTblAlloc);
    SCRbindHandler("LTblLoad", CmdLTblLoad);
    SCRbindHandler("LTblFree", CmdDataFreeHandler);
    SCRbindHandler("LTblSet", CmdLTblSet);
    SCRbindHandler("LTblSet2", CmdLTblSet2);
    SCRbindHandler("PDiv16Free", CmdDataFreeHandler);
    SCRbindHandler("RstExFree", CmdDataFreeHandler);
}
