/*
 * Owns the graphics record and restores the start state. DXGLresetState resets the loader before
 * the cache and surfaces, and rebuilds the record last, so nothing the earlier resets write there
 * survives.
 */
#include "graphics/graphics_state.h"

#include "common/reset_in_place.h"
#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "script/char_table.h"
#include "graphics/display_reset.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "script/script_state.h"

GraphicsState gGraphics;

void DXGLresetState() {
    DXGLresetLoader();
    DXGLcacheReset();
    DXGLresetSurfaces();
    for (auto& c : gScript.charTable) c.reset();
    BLTresetState();
    CHIPreset();
    ADBclearTables();
    DXGLforgetCursorPaint();
    DXGLforgetBackups();
    // Built in place: the record is too large for a temporary on the stack.
    gsx::resetInPlace(gGraphics);
}

// Assigning through the base class replaces the page words alone; the rest of the record keeps its
// values.
void DXGLresetPageWords() { static_cast<GraphicsPageWords&>(gGraphics) = GraphicsPageWords{}; }
