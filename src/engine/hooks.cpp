#include "engine/hooks.h"

#include <algorithm>

#include "engine/room_bindings.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "platform/platform_hooks.h"
#include "save/info_files.h"
#include "save/picture_tables.h"
#include "save/page_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "save/snapshot_services.h"
#include "graphics/thumbnail.h"
#include "save/save_hooks.h"
#include "save/snapshot.h"
#include "simulation/evt_queue.h"
#include "script/script_hooks.h"
#include "script/variables.h"
#include "sound/sound_hooks.h"
#include "save/mode_flags.h"
#include "text/msg_hooks.h"
#include "text/text_services.h"
#include "text/text_window.h"
#include "text/text_state.h"

void ENGinstallHooks() {
    PlatformHooks& p = gPlatformHooks;
    p.getVar = SCRgetVar;
    p.refreshMenuInput = MNUrefreshInputFrame;
    p.loadSurf = DXGLloadSurf;
    p.freeSurf = [](int32_t n) {
        DXGLdropQueued(n);
        DXGLfreeSurf(n);
    };

    ScriptHooks& s = gScriptHooks;
    s.bindHandlers = ENGbindRoomHandlers;
    s.performLoad = SAVperformLoad;
    s.initFonts = TXTinitFonts;
    // Glyph pictures borrow a surface, so they go before the fonts.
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

    SoundHooks& d = gSoundHooks;
    d.musicFileKey = SAVinfoFileKeyForPath;

    MsgHooks& m = gMsgHooks;
    m.applyStopRequests = SAVapplyStopRequests;
    m.setGlobalValue = SAVsetGlobalValue;
    m.pageFlags = SAVpageFlagsOf;

    SaveHooks& v = gSaveHooks;
    v.writeEvtBlock = [](uint8_t* out) { SLGwriteEvtBlock(std::span<uint8_t, kEvtBlockSize>(out, kEvtBlockSize)); };
    v.checkEvtBlock = [](const uint8_t* in) { return SLGcheckEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
    v.readEvtBlock = [](const uint8_t* in) { return SLGreadEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
}
