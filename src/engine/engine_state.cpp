#include "engine/engine_state.h"

#include "common/reset_in_place.h"
#include "graphics/graphics_state.h"
#include "platform/platform_state.h"

EngineState gEngine;

void ENGresetState() {
    // In place: the record holds the popup menus' 32 KB.
    gsx::resetInPlace(gEngine);
    PLTresetWindowWords();
    DXGLresetPageWords();
}
