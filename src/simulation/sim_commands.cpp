/*
 * Connects two script command names to the handlers that run them.
 */
#include "script/command_table.h"
#include "simulation/evt_sched.h"
#include "simulation/slg_action.h"

void SLGbindCommands() {
    SCRbindHandler("EvtCtrl", CmdEvtCtrl);
    SCRbindHandler("SLGPrmCtrl", CmdSLGPrmCtrl);
}
