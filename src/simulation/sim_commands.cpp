#include "script/command_table.h"
#include "simulation/evt_sched.h"

void SLGbindCommands() { SCRbindHandler("EvtCtrl", CmdEvtCtrl); }
