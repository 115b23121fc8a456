// Compiled into every test program: the rooms' hooks are the engine's, as in the game,
// before the first test runs.
#include "engine/hooks.h"

namespace {
const bool gHooksInstalled = (ENGinstallHooks(), true);
}
