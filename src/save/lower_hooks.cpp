/*
 * Fills the function tables through which the script, graphics, sound and text code reach the save
 * state. The graphics getters read gSave when called, not when the table is filled, so they follow
 * later changes. Outside its range an index gives 0 or an empty name.
 */
#include "save/save_room.h"

#include <algorithm>

#include "graphics/graphics_hooks.h"
#include "graphics/thumbnail.h"
#include "save/info_files.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/picture_tables.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "save/snapshot.h"
#include "save/snapshot_services.h"
#include "script/script_hooks.h"
#include "sound/sound_hooks.h"
#include "text/msg_hooks.h"

void SAVfillLowerHooks() {
    gScriptHooks.performLoad = SAVperformLoad;

    GraphicsHooks& g = gGraphicsHooks;
    g.surfListing = [](int32_t i) { return (i >= 0 && i < kSurfListings) ? gSave.iSurfSet[size_t(i)] : 0; };
    g.infoFileKey = [](int32_t k) { return (k >= 0 && k < kInfoFiles) ? gSave.iFileKeys[size_t(k)] : 0; };
    g.infoFileName = [](int32_t k) {
        // Static, so the pointer handed out stays valid after the call.
        static constexpr char kNoName[32] = {};
        return (k >= 0 && k < kInfoFiles) ? gSave.iFileNames[size_t(k)].data() : kNoName;
    };
    // SAVfindInfoFile is overloaded; the type of this member decides which one is stored.
    g.findInfoFile = SAVfindInfoFile;
    g.infoFileValue = [](int32_t k, int32_t i) {
        return (k >= 0 && k < kInfoFiles && i >= 0 && i < 8) ? gSave.iFileValues[size_t(k)][size_t(i)] : 0;
    };
    g.storeSnapshotThumb = [](const uint8_t* data) {
        // data must hold at least kThumbBytes bytes; they overwrite the snapshot's thumbnail area.
        std::copy_n(data, kThumbBytes, &gSave.snapshot.bytes[snap::kThumb]);
    };

    gSoundHooks.musicFileKey = SAVinfoFileKeyForPath;

    MsgHooks& m = gMsgHooks;
    m.applyStopRequests = SAVapplyStopRequests;
    m.setGlobalValue = SAVsetGlobalValue;
    m.pageFlags = SAVpageFlagsOf;
}
