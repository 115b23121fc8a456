// The scheduler's stored block from outside: the reader refuses what it cannot take whole,
// and a block it accepted survives the queue and map sub-commands, with definitions, places
// and actors fewer than its indexes name.
#include <cstdint>
#include <cstdlib>

#include "common/char_record.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "sim_fuzz_calls.h"
#include "simulation/evt_queue.h"
#include "simulation/evt_sched.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

// Feeds the first kEvtBlockSize bytes to SLGreadEvtBlock and spends the rest on small tables and
// up to 200 CmdEvtCtrl calls. Shorter inputs are dropped. The state is reset before the read, so a
// refused block must leave the counts at zero, and an accepted one supplies the queues and map
// entries that the calls then work on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simfuzz::setUpOnce("gsx-fuzz-evt-block-");
    if (size < kEvtBlockSize) return 0;
    SLGresetState();
    if (!SLGreadEvtBlock(std::span<const uint8_t>(data, kEvtBlockSize))) {
        // Nothing changed.
        if (gSim.evtMapCount != 0 || gSim.evtQueueCount[0] != 0) std::abort();
        return 0;
    }
    simfuzz::Input in{data + kEvtBlockSize, size - kEvtBlockSize};
    gScript.vars.fill(0);
    // A few definitions, places and actors: the saved indexes may name more.
    const int32_t defs = in.byte() % 8, places = in.byte() % 4, actors = in.byte() % 4;
    for (int32_t i = 0; i < defs; ++i) {
        EvtDefinition& d = gSim.evtDefs[size_t(gSim.evtDefCount++)];
        d.id = i + 1, d.stateVar = in.value(), d.queue = in.byte() % 6, d.placeId = in.value();
        // Actor ids 0 to 5 are named here while at most 0 to 2 exist, so some definitions point at
        // no actor.
        d.actorId = in.byte() % 6, d.categoryLimit = in.value(), d.duration = in.value(), d.chance = in.byte();
        d.mapLimit = in.value();
    }
    for (int32_t i = 0; i < places; ++i) {
        EvtPlace& p = gSim.evtPlaces[size_t(gSim.evtPlaceCount++)];
        p.id = i;
        for (auto& row : p.anim)
            for (auto& s : row) s = {in.value(), in.value()};
    }
    for (int32_t i = 0; i < actors; ++i) {
        EvtActor& a = gSim.evtActors[size_t(gSim.evtActorCount++)];
        a.id = i, a.mapX = in.value(), a.mapY = in.value(), a.redDivisor = in.value(), a.redCode = in.value();
    }
    static const int32_t kSubs[] = {16, 17, 18, 19, 21, 22, 23, 24, 25, 28,  29,  33, 34,
                                    35, 36, 37, 38, 39, 48, 49, 50, 51, 240, 241, 242};
    for (int calls = 0; calls < 200 && in.more(); ++calls) {
        int32_t args[16];
        args[0] = kSubs[in.byte() % (sizeof kSubs / sizeof kSubs[0])];
        // n counts the sub-command too: 1 passes it alone, and 15, the most, still fits args.
        const int32_t n = 1 + in.byte() % 15;
        for (int32_t i = 1; i < n; ++i) args[i] = in.value();
        simfuzz::call(CmdEvtCtrl, args, n);
        // Checked after every call, so an abort points at the sub-command that broke a count.
        for (int32_t q = 0; q < kEvtQueueCount; ++q)
            if (gSim.evtQueueCount[size_t(q)] < 0 || gSim.evtQueueCount[size_t(q)] > kEvtQueueLimit) std::abort();
        if (gSim.evtMapCount < 0 || gSim.evtMapCount > kEvtMapEntryMax) std::abort();
    }
    // Frees the characters below kMainTask, so none carry over to the next input.
    for (int32_t n = 0; n < kMainTask; ++n) SCRcharFree(n);
    return 0;
}
