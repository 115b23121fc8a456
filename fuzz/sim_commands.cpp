// EvtCtrl and "SLGPrmCtrl" fed random sub-commands and arguments, many calls an input, over
// random variables: every read and write stays inside the tables and the variables, and
// every call ends.
#include <cstdint>
#include <cstdlib>

#include "common/char_record.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "sim_fuzz_calls.h"
#include "simulation/calendar.h"
#include "simulation/evt_queue.h"
#include "simulation/evt_sched.h"
#include "simulation/slg_action.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

// Turns one input into variable contents and then a run of command calls. A single reader consumes
// the bytes in order, so early ones seed the variables and the rest choose handler, sub-command,
// argument count and arguments. The simulation state carries over from call to call within an
// input, and the table counts are checked after each call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simfuzz::setUpOnce("gsx-fuzz-sim-commands-");
    simfuzz::Input in{data, size};
    SLGresetState();
    SLGresetState();
    gScript.vars.fill(0);
    // Some variables from the input, near both ends of the table.
    for (int i = 0; i < 32 && in.more(); ++i) {
        const int32_t v = in.word();
        gScript.vars[size_t(i)] = v;
        gScript.vars[size_t(kVarCount - 1 - i)] = in.value();
    }
    static const int32_t kEvtSubs[] = {0,  1,  2,  3,  4,  16, 17, 18, 19, 21, 22, 23, 24, 25,  28,  29,  31,  32, 33,
                                       34, 35, 36, 37, 38, 39, 48, 49, 50, 51, 64, 65, 66, 240, 241, 242, 248, 7};
    static const int32_t kSlgSubs[] = {0,  1,  2,  3,  16,  17,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                       28, 29, 30, 31, 146, 32,  33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                       43, 44, 45, 46, 47,  162, 48, 49, 50, 51, 64, 65, 66, 80, 5};
    // A call begun on the last bytes is still made: the reader then yields zeros, and value()
    // turns these into 0.
    for (int calls = 0; calls < 300 && in.more(); ++calls) {
        int32_t args[40];
        const bool slg = in.byte() & 1;
        args[0] = slg ? kSlgSubs[in.byte() % (sizeof kSlgSubs / sizeof kSlgSubs[0])]
                      : kEvtSubs[in.byte() % (sizeof kEvtSubs / sizeof kEvtSubs[0])];
        // Gives 1 to 39, which fits args: byte 38 makes 39, byte 39 wraps to 1, the sub-command
        // alone.
        const int32_t n = 1 + in.byte() % 39;
        for (int32_t i = 1; i < n; ++i) args[i] = in.value();
        simfuzz::call(slg ? CmdSLGPrmCtrl : CmdEvtCtrl, args, n);
        if (gSim.evtPlaceCount > kEvtPlaceMax || gSim.evtActorCount > kEvtActorMax || gSim.evtDefCount > kEvtDefMax ||
            gSim.slg.count > kSlgActionMax)
            std::abort();
        for (int32_t q = 0; q < kEvtQueueCount; ++q)
            if (gSim.evtQueueCount[size_t(q)] < 0 || gSim.evtQueueCount[size_t(q)] > kEvtQueueLimit) std::abort();
    }
    // The process goes on to further inputs, so characters below the main task and the calendar
    // are freed here.
    for (int32_t n = 0; n < kMainTask; ++n) SCRcharFree(n);
    CALfree(gSim.calendar);
    return 0;
}
