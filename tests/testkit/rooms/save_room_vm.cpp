#include "testkit/rooms/save_room_vm.h"

#include <algorithm>

#include "graphics/effect_commands.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_load.h"
#include "graphics/palette_tables.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "save/info_files.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/picture_tables.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/save_state.h"
#include "save/snapshot.h"
#include "save/snapshot_services.h"
#include "script/app_info_commands.h"
#include "script/blocks.h"
#include "script/input_commands.h"
#include "script/script_hooks.h"
#include "script/variables.h"
#include "sound/movie_commands.h"
#include "sound/sound_commands.h"
#include "text/menus.h"
#include "text/msg_commands.h"
#include "text/text_commands.h"
#include "text/text_entry.h"
#include "text/text_services.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace testkit {

// In the engine's registry's order, without the rooms above the save room.
void SaveRoomVm::bindRoomHandlers() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
    INPbindCommands();
    SNDbindCommands();
    MOVbindCommands();
    DXGLbindCommands();
    DXGLbindEffectCommands();
    SAVbindModeCommands();
    SAVbindCommands();
    TXTbindCommands();
    MNUbindCommands();
    TXTbindMessageCommands();
    TXTbindTextEntryCommands();
}

// As engine/hooks.cpp fills them, but for the save room's own hooks (the scheduler's).
void SaveRoomVm::startEngine() {
    savedPlatform_ = gPlatformHooks;
    savedGraphics_ = gGraphicsHooks;
    savedSound_ = gSoundHooks;
    savedMsg_ = gMsgHooks;

    PlatformHooks& p = gPlatformHooks;
    p.getVar = SCRgetVar;
    p.refreshMenuInput = MNUrefreshInputFrame;
    p.loadSurf = DXGLloadSurf;
    p.freeSurf = [](int32_t n) {
        DXGLdropQueued(n);
        DXGLfreeSurf(n);
    };

    ScriptHooks& s = gScriptHooks;
    s.bindHandlers = bindRoomHandlers;
    s.performLoad = SAVperformLoad;
    s.initFonts = TXTinitFonts;
    s.deleteFonts = [] {
        TXTunloadGlyphPic();
        TXTdeleteFonts();
    };

    GraphicsHooks& g = gGraphicsHooks;
    g.surfListing = [](int32_t i) { return (i >= 0 && i < kSurfListings) ? gSave.iSurfSet[size_t(i)] : 0; };
    g.infoFileKey = [](int32_t k) { return (k >= 0 && k < kInfoFiles) ? gSave.iFileKeys[size_t(k)] : 0; };
    g.infoFileName = [](int32_t k) {
        static constexpr char kNoName[32] = {};
        return (k >= 0 && k < kInfoFiles) ? gSave.iFileNames[size_t(k)].data() : kNoName;
    };
    g.findInfoFile = SAVfindInfoFile;
    g.infoFileValue = [](int32_t k, int32_t i) {
        return (k >= 0 && k < kInfoFiles && i >= 0 && i < 8) ? gSave.iFileValues[size_t(k)][size_t(i)] : 0;
    };
    g.storeSnapshotThumb = [](const uint8_t* data) {
        std::copy_n(data, kThumbBytes, &gSave.snapshot.bytes[snap::kThumb]);
    };
    g.waitMark = [](int32_t* x, int32_t* y, int32_t* kind) {
        for (const TextWindow& w : gText.windows)
            if (w.markShown) {
                *x = w.markX;
                *y = w.markY;
                *kind = w.markKind;
                return int32_t(1);
            }
        return int32_t(0);
    };

    gSoundHooks.musicFileKey = SAVinfoFileKeyForPath;

    MsgHooks& m = gMsgHooks;
    m.applyStopRequests = SAVapplyStopRequests;
    m.setGlobalValue = SAVsetGlobalValue;
    m.pageFlags = SAVpageFlagsOf;

    SAVprogressInit();
}

void SaveRoomVm::TearDown() {
    RoomVm::TearDown();
    gPlatformHooks = savedPlatform_;
    gGraphicsHooks = savedGraphics_;
    gSoundHooks = savedSound_;
    gMsgHooks = savedMsg_;
}

}  // namespace testkit
