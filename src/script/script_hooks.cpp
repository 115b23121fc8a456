#include "script/script_hooks.h"

#include "script/runner.h"
#include "script/script_state.h"

namespace {
constexpr ScriptHooks kDefaultHooks = {
    .bindHandlers = [] {},
    .handlersBound = [] {},
    .performLoad =
        [] {
            gScript.requests &= ~kRequestSlotLoad;
            return int32_t(0);
        },
    .initFonts = [] {},
    .deleteFonts = [] {},
};
}  // namespace

// Constant-initialised, so the engine may fill it before any other start-up code runs.
constinit ScriptHooks gScriptHooks = kDefaultHooks;
ScriptHooks SCRdefaultHooks() { return kDefaultHooks; }
