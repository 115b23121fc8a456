#include "graphics/graphics_state.h"

#include <cstring>

#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "script/char_table.h"
#include "graphics/auto_display.h"
#include "graphics/camera.h"
#include "graphics/chips.h"
#include "graphics/cursor_draw.h"
#include "graphics/thumbnail.h"
#include "graphics/display_reset.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/present.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "script/script_state.h"

void DXGLresetState() {
    DXGLresetLoader();
    DXGLcacheReset();
    DXGLresetSurfaces();
    DXGLresetRebuildLog();
    for (auto& c : gScript.charTable) c.reset();
    BLTresetState();
    DXGLdrawListInit();
    DXGLpresentInit();
    DXGLcursorDrawInit();
    DXGLdisplayResetInit();
    std::memset(gSurfNameTable, 0, sizeof gSurfNameTable);
    DXGLresetCamera();
    DXGLresetThumbnails();
    CHIPreset();
    ADBclearTables();
}
