#include "engine/engine_state.h"

#include <memory>

#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "platform/system/window_state.h"

EngineState gEngine;

void ENGresetState() {
    // In place: the record holds the popup menus' 32 KB.
    std::destroy_at(&gEngine);
    std::construct_at(&gEngine);
    gEngineRunning = gFullScreen = gWheelDelta = gDisplayRebuild = 0;
    gScreenWidth = 800;
    gScreenHeight = 600;
    gFramesThisPass = 0;
    gFramePresented = 0;
    gBackPage = 0;
}
