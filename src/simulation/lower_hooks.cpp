/*
 * Fills the save hooks with adapters that turn a bare pointer into a span of kEvtBlockSize bytes,
 * so callers must pass a buffer that long.
 */
#include "simulation/simulation_room.h"

#include <span>

#include "save/save_hooks.h"
#include "simulation/evt_queue.h"

void SLGfillLowerHooks() {
    SaveHooks& v = gSaveHooks;
    v.writeEvtBlock = [](uint8_t* out) { SLGwriteEvtBlock(std::span<uint8_t, kEvtBlockSize>(out, kEvtBlockSize)); };
    v.checkEvtBlock = [](const uint8_t* in) { return SLGcheckEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
    v.readEvtBlock = [](const uint8_t* in) { return SLGreadEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
}
