/*
 * Keeps four fixed-size lists of surface and character numbers in gSave, each with its own count,
 * and binds a set and a reset command for each. The two command templates take the list and the
 * count as member pointers, so the same code serves all four. A reset reports each position it
 * frees, because the ISurfSet list has rebuild-log arrays that run parallel to it.
 */
#include "save/save_sets.h"

#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"

namespace {

using List = std::array<int32_t, kSaveSetEntries>;

// Takes the first free place. A number already listed is not looked for, so setting it twice uses
// two places and counts twice; when the list is full the number is dropped and the count stays.
void setEntry(List& list, int32_t& count, int32_t n) {
    for (int32_t& e : list)
        if (e == 0) {
            e = int32_t(uint32_t(n) + 1u);
            ++count;
            return;
        }
}

// Calls cleared(position) for each entry it frees.
template <class F>
void resetEntries(List& list, int32_t& count, int32_t n, F cleared) {
    // With n = -1 every entry in use is freed, otherwise each one holding n + 1, duplicates
    // included: 5 frees the entries that hold 6. The others are not moved up, since their
    // positions index the parallel arrays.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == 0 || (n != -1 && list[i] != int32_t(uint32_t(n) + 1u))) continue;
        list[i] = 0;
        --count;
        cleared(i);
    }
}

void noLog(size_t) {}

// Position i owns kSurfLayers layers in a row from i * kSurfLayers. The count goes to 0 and the
// first layer is emptied; the later ones keep their old contents.
void clearLog(size_t i) {
    gGraphics.surfLayerCount[i] = 0;
    gGraphics.surfLayerKeys[i * kSurfLayers] = 0;
    gGraphics.surfRebuildLog[i * kSurfLayers] = kEmptySurfLayer;
}

template <List SaveState::*L, int32_t SaveState::*C>
void CmdSet(ArgCursor& a) {
    const int32_t n = SCRargInt(a, 0);
    if (!SCRreplayGuarded()) setEntry(gSave.*L, gSave.*C, n);
}

template <List SaveState::*L, int32_t SaveState::*C, void (*Cleared)(size_t)>
void CmdReset(ArgCursor& a) {
    const int32_t n = SCRargInt(a, 0);
    if (!SCRreplayGuarded()) resetEntries(gSave.*L, gSave.*C, n, Cleared);
}

}  // namespace

// The test for 0 matters when n is -1: n + 1 is then 0 and would match any free place.
bool SAVinSaveSet(const List& list, int32_t n) {
    for (int32_t e : list)
        if (e != 0 && e == int32_t(uint32_t(n) + 1u)) return true;
    return false;
}

void SAVbindSaveSetCommands() {
    SCRbindHandler("ISurfSet", CmdSet<&SaveState::iSurfSet, &SaveState::iSurfSetCount>);
    // This is the only reset that clears a rebuild log; the other three lists pass noLog.
    SCRbindHandler("ISurfReset", CmdReset<&SaveState::iSurfSet, &SaveState::iSurfSetCount, clearLog>);
    SCRbindHandler("ISSurfSet", CmdSet<&SaveState::iSSurfSet, &SaveState::iSSurfSetCount>);
    SCRbindHandler("ISSurfReset", CmdReset<&SaveState::iSSurfSet, &SaveState::iSSurfSetCount, noLog>);
    SCRbindHandler("IChrSet", CmdSet<&SaveState::iChrSet, &SaveState::iChrSetCount>);
    SCRbindHandler("IChrReset", CmdReset<&SaveState::iChrSet, &SaveState::iChrSetCount, noLog>);
    SCRbindHandler("ISChrSet", CmdSet<&SaveState::iSChrSet, &SaveState::iSChrSetCount>);
    SCRbindHandler("ISChrReset", CmdReset<&SaveState::iSChrSet, &SaveState::iSChrSetCount, noLog>);
}
