#pragma once
// The script engine's entry points as the engine calls them.
#include <cstdint>

int32_t SCRvmInit();
// Loads "_system.gks" as the main task; 0 when it cannot be loaded.
int32_t SCRloadMainScript(const char* name);
// Runs every task for one logic frame; non-zero when a task aborted or the main task ended.
int32_t SCRrunTasks();
void SCRvmExit();
