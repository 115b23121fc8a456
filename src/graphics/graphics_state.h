#pragma once
// The graphics room's state in one record, with its start values, and the subsystem's start
// state for game start and for tests. The loader's counters (atomics the loader thread shares),
// the image cache (under its own lock), the kernels' tables and the hooks stay apart.
#include <array>
#include <cstdint>

#include "compositor/rect.h"
#include "graphics/auto_display.h"
#include "graphics/camera.h"
#include "graphics/chips.h"
#include "graphics/cursor_draw.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "host/types.h"

// The page words the engine's window procedure and frame driver write; they put them back with
// DXGLresetPageWords when the engine's own state is put back.
struct GraphicsPageWords {
    int32_t backPage = 0;        // always 0: the back page is slot 1001
    int32_t displayRebuild = 0;  // set during display switches: nothing is recorded
};

struct GraphicsState : GraphicsPageWords {
    // The drawn pointer's saved backgrounds.
    CursorSaveSlot cursorSave[8] = {};
    int32_t waitCursorDrawn = 0;

    DisplayMode displayMode{};
    std::array<DisplayModeRec, kModeTableSize> modeTable{};
    int32_t modeCount = -1;

    // The picture names of the script surfaces, kept for the page snapshot.
    char surfNameTable[1000][kSurfNameLen] = {};

    std::array<AutoDBLink, kAutoDBLinks> autoDBLinks{};
    std::array<AutoDBStep, kAutoDBSteps> autoDBSteps{};
    std::array<AutoDBSlot, kAutoDBSlots> autoDBSlots{};

    std::array<uint8_t, kThumbBytes> thumbA{};
    std::array<uint8_t, kThumbBytes> thumbB{};
    int32_t thumbSource = -1;  // the surface the save code takes its thumbnail from; -1 none

    // The camera.
    std::array<int32_t, 4> viewport{0, 0, 800, 600};  // left, top, right, bottom
    std::array<int32_t, 2> viewportOrigin{0, 0};
    std::array<float, 2> viewportScale{1.0f, 1.0f};
    float fovValue = 0.5f, nearPlane = 1.0f, farPlane = 2000.0f;
    Mat4 projection{};
    Mat4 viewMatrix{};
    CameraRec camera{};

    DrawListState draw{};

    // The present.
    host::Rect presentRects[16] = {};
    int32_t presentRectCount = 0;
    int32_t presentFailed = 0;
    int32_t screenShakeX = 0, screenShakeY = 0;  // the screen shake offset (ScreenPos)

    // The rebuild log.
    std::array<int32_t, kSurfListings> surfLayerCount{};
    std::array<int32_t, kSurfListings * kSurfLayers> surfLayerKeys{};
    std::array<SurfLayerRec, kSurfListings * kSurfLayers> surfRebuildLog{};

    // The display reset.
    int32_t surfacesSaved = 0;
    int32_t reinitInProgress = 0;  // DXGLreleaseAll keeps the records of slots 0-999

    // The particle chips: records 1 to 4,096; 0 is never used.
    std::array<ChipRec, kChipRecords + 1> chips{};
    int32_t chipFreeHint = 1, chipLiveCount = 0, chipMode = 0;
};

extern GraphicsState gGraphics;

// Stops the loader thread and empties the slots, the queue, the cache and the character table
// and the parameter blocks, then puts the record above back in its start state with the files'
// own parts of it (the chips, the automatic display, the display reset's backups, the pointer's
// paint-back).
void DXGLresetState();
// Puts the page words alone back in their start state.
void DXGLresetPageWords();
