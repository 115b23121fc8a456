#include "platform/platform_hooks.h"

namespace {
constexpr PlatformHooks kDefaultHooks = {
    .getVar = [](int32_t) { return int32_t(0); },
    .refreshMenuInput = [] {},
    .loadSurf = [](int32_t, const char*, uint32_t, int32_t) { return int32_t(0); },
    .freeSurf = [](int32_t) {},
};
}  // namespace

// Constant-initialised, so the engine may fill it before any other start-up code runs.
constinit PlatformHooks gPlatformHooks = kDefaultHooks;
PlatformHooks SYSdefaultHooks() { return kDefaultHooks; }
