#pragma once
// The calls the page commands make on the running task's call stack: the page hook and the
// message replay push a return frame and enter another module; the replay's end pops it.
#include <cstdint>
#include <string_view>

#include "script/call_stack.h"

// The running task's stack, or -1 (after "Call stack over." and VmFlags 0x80) when full.
int32_t SAVcallSlotForPush();
// Pushes the running module and the statement after the current command; false when the
// frame cannot be written.
bool SAVpushReturnFrame(int32_t stack);
void SAVdropFrame(int32_t stack);
// The running task goes on at instruction ip of slot, the module named name (VmFlags 0x100).
void SAVenterModule(std::string_view name, int32_t slot, int32_t ip);
// The message box of a call-stack fault (the debug output without a host).
void SAVstackMessage(const char* text);
