// The palette, line-table and table-free commands as script handlers.
#include <string>

#include "graphics/grid_tables.h"
#include "script/data_table_pool.h"
#include "graphics/palette_tables.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {


void CmdPalAlloc(ArgCursor& c) {
    // Initialisers in one declaration run from left to right, so the arguments are taken in script
    // order. Calls placed directly in TBLallocPal's argument list would have no fixed order; the
    // handlers below rely on the same rule.
    const int32_t t = SCRargInt(c, -1), n = SCRargInt(c);
    TBLallocPal(t, n);
}

void CmdPalLoad(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1);
    const std::string file = SCRargStr(c);
    const int32_t var = SCRargInt(c, -1);
    int32_t entries = 0;
    TBLloadPal(t, file, entries);
    // The variable is written after a failed load too, with 0, so a script can test it. A negative
    // number means no variable is wanted.
    if (var >= 0) SCRsetVar(var, entries);
}

// Serves PalFree, LTblFree, PDiv16Free and RstExFree alike, so none of them checks which kind of
// table the slot holds.
void CmdDataFreeHandler(ArgCursor& c) { CmdDataFree(SCRargInt(c, -1)); }

void CmdPalGet(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), start = SCRargInt(c), count = SCRargInt(c), var = SCRargInt(c, -1);
    TBLgetPal(t, start, count, var);
}

void CmdPalSet(ArgCursor& c) {
    // The -1 given for index is a value that TBLsetPalEntry refuses, so it changes no entry.
    const int32_t t = SCRargInt(c, -1), index = SCRargInt(c, -1), colour = SCRargInt(c), mode = SCRargInt(c),
                  level = SCRargInt(c);
    TBLsetPalEntry(t, index, uint32_t(colour), mode, level);
}

void CmdPalSetGroup(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), mask = SCRargInt(c), orValue = SCRargInt(c), match = SCRargInt(c),
                  colour = SCRargInt(c), mode = SCRargInt(c), level = SCRargInt(c);
    TBLsetPalGroup(t, uint32_t(mask), uint32_t(orValue), uint32_t(match), uint32_t(colour), mode, level);
}

void CmdLTblAlloc(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), rows = SCRargInt(c);
    TBLallocLTbl(t, rows);
}

void CmdLTblLoad(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1);
    const std::string file = SCRargStr(c);
    const int32_t var = SCRargInt(c, -1);
    int32_t rows = 0;
    TBLloadLTbl(t, file, rows);
    // As with PalLoad, the count is stored even when it is 0.
    if (var >= 0) SCRsetVar(var, rows);
}

void CmdLTblSet(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), row = SCRargInt(c, -1), var = SCRargInt(c, -1);
    TBLsetLTblRow(t, row, var);
}

void CmdLTblSet2(ArgCursor& c) {
    // TBLsetLTblColumn ignores the call when column is -1, since columns run from 0 to 7.
    const int32_t t = SCRargInt(c, -1), row = SCRargInt(c), count = SCRargInt(c), column = SCRargInt(c, -1),
                  value = SCRargInt(c);
    TBLsetLTblColumn(t, row, count, column, value);
}

}  // namespace

// Each string ties a script command to its handler, so the spelling must match the command table.
// The grid commands are bound by the last call, so callers need only this one function.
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
    TBLbindGridCommands();
}
