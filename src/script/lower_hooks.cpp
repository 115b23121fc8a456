/*
 * Lets platform code read script variables through a hook, without naming the script layer.
 */
#include "script/script_room.h"

#include "platform/platform_hooks.h"
#include "script/variables.h"

void SCRfillLowerHooks() { gPlatformHooks.getVar = SCRgetVar; }
