#include "engine/engine_state.h"

#include "common/reset_in_place.h"
#include "graphics/graphics_state.h"
#include "platform/platform_state.h"

EngineState gEngine;

void ENGresetState() {
    // In place: the record holds the popup menus' 32 KB.
    gsx::resetInPlace(gEngine);
    gPlatform.engineRunning = gPlatform.fullScreen = gPlatform.wheelDelta = 0;
    gPlatform.screenWidth = 800;
    gPlatform.screenHeight = 600;
    gPlatform.framesThisPass = 0;
    gPlatform.framePresented = 0;
    gGraphics.displayRebuild = 0;
    gGraphics.backPage = 0;
}
