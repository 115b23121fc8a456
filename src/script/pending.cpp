// Stand-in until the task runner is built: a main task that never ends.
#include "script/runner_services.h"

int32_t SCRvmInit() { return 1; }
int32_t SCRloadMainScript(const char*) { return 1; }
int32_t SCRrunTasks() { return 0; }
void SCRvmExit() {}
