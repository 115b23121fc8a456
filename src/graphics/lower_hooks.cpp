/*
 * Installs the surface load and free hooks; freeing calls DXGLdropQueued for the number before
 * DXGLfreeSurf.
 */
#include "graphics/graphics_room.h"

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "platform/platform_hooks.h"

void DXGLfillLowerHooks() {
    PlatformHooks& p = gPlatformHooks;
    p.loadSurf = DXGLloadSurf;
    p.freeSurf = [](int32_t n) {
        DXGLdropQueued(n);
        DXGLfreeSurf(n);
    };
}
