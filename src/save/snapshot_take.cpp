// Taking the page snapshot and refreshing its thumbnail.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "common/cp932.h"
#include "common/le.h"
#include "common/le_record.h"
#include "common/path.h"
#include "compositor/ext_prm.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/cursor_draw.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/system/environment.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/work_meter.h"
#include "platform/platform_state.h"
#include "save/info_files.h"
#include "save/page_state.h"
#include "save/save_hooks.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/saved_places.h"
#include "save/snapshot.h"
#include "save/snapshot_services.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "sound/movie_layer.h"
#include "sound/music.h"
#include "sound/sound_state.h"
#include "text/msg_state.h"
#include "text/text_snapshot.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Field offsets come from the snap constants, plus an index times the element size for tables.
uint8_t* at(size_t offset) { return &gSave.snapshot.bytes[offset]; }
// Stores little-endian whatever the host's byte order; a negative value goes in as its two's
// complement, so -1 becomes four FF bytes.
void put(size_t offset, int32_t v) { gsx::writeLE32(at(offset), uint32_t(v)); }

constexpr int32_t kPageContinued = kPageContinuation;
// SAVrefreshThumbnail scales its picture from surface 309, and after showing the character group
// it leaves 1001 as the thumbnail source.
constexpr int32_t kThumbRenderSurface = 309, kThumbShownSurface = 1001;
constexpr uint32_t kThumbGroupMask = 3;

// The key of the first used info-file entry naming a BMP or FBX picture whose file name,
// up to and including the dot before its extension, starts the picture name.
int32_t pictureKey(std::string_view picture) {
    // Entries are tried in index order and the first match wins, so of two files with the same
    // stem the lower index gives the key. A key of 0 marks an unused entry, which is why 0 can
    // also stand for "not found" at the end.
    for (size_t e = 0; e < size_t(kInfoFiles); ++e) {
        if (gSave.iFileKeys[e] == 0) continue;
        const std::string_view name(gSave.iFileNames[e].data(),
                                    strnlen(gSave.iFileNames[e].data(), gSave.iFileNames[e].size()));
        if (name.empty()) continue;
        const std::string_view ext = gsx::extensionOf(name);
        if (!gsx::equalsNoCase(ext, "BMP") && !gsx::equalsNoCase(ext, "FBX")) continue;
        const std::string_view file = gsx::fileNamePart(name);
        // Cutting off just the extension keeps the dot in the stem: "sky01.bmp" gives "sky01.",
        // which matches the picture "SKY01.BMP" but not "sky012.bmp". Without the dot, a short
        // name would also match longer ones that begin with it.
        const std::string_view stem = file.substr(0, file.size() - ext.size());
        if (stem.empty() || stem.back() != '.' || stem.size() > picture.size()) continue;
        if (gsx::equalsNoCase(picture.substr(0, stem.size()), stem)) return gSave.iFileKeys[e];
    }
    return 0;
}

// A layer whose key or placement is missing takes the key of its recorded picture name.
void completeLayerKeys() {
    for (size_t i = 0; i < size_t(kSurfListings); ++i) {
        // The set holds surface numbers plus one, so an empty listing of 0 turns into -1 and is
        // skipped.
        const int32_t surface = gSave.iSurfSet[i] - 1;
        if (surface < 0 || surface >= 1000) continue;
        // The clamp keeps k inside this listing's own run of kSurfLayers entries, whatever count
        // is recorded.
        const int32_t count = std::clamp(gGraphics.surfLayerCount[i], 0, kSurfLayers);
        for (int32_t layer = 0; layer < count; ++layer) {
            const size_t k = i * kSurfLayers + size_t(layer);
            const SurfLayerRec& r = gGraphics.surfRebuildLog[k];
            // A layer is left alone when its key, width and height are all nonzero; one zero among
            // them is enough to look the key up by name.
            if (gGraphics.surfLayerKeys[k] != 0 && r.xWidth != 0 && r.yHeight != 0) continue;
            // Layer names sit 16 bytes apart in the surface's name field. Layer 0 is read up to
            // the full field length, since a single long name may run past its first 16 bytes.
            const char* sub = gGraphics.surfNameTable[surface] + 16 * layer;
            const size_t room = size_t(layer == 0 ? kSurfNameLen : 16);
            const std::string_view picture(sub, strnlen(sub, room));
            if (picture.empty()) continue;
            // A failed lookup keeps the key already there instead of overwriting it with 0.
            if (const int32_t key = pictureKey(picture)) gGraphics.surfLayerKeys[k] = key;
        }
    }
}

void writeMusic() {
    put(snap::kMusicKey, gSound.music.fileKey);
    put(snap::kMusicKind, gSound.music.kind);
    for (size_t i = 0; i < 5; ++i) put(snap::kMusicParams + 4 * i, gSound.music.params[i]);
    // Cleared before the early return, so that with no track, or a track without a name, the entry
    // of an earlier snapshot does not stay behind.
    std::fill_n(at(snap::kMusicEntryKey), snap::kMusicEntryBytes, uint8_t(0));
    if (gSound.music.fileKey == 0 || gSound.music.fileName[0] == 0) return;
    put(snap::kMusicEntryKey, gSound.music.fileKey);
    // Up to 31 bytes are copied without a terminator; the zero fill above takes care of the bytes
    // after a shorter name.
    std::memcpy(at(snap::kMusicEntryName), gSound.music.fileName, strnlen(gSound.music.fileName, 31));
}

void writeRebuildLog() {
    // Has to come first: it fills in keys in the live table, which the loop below then copies into
    // the snapshot.
    completeLayerKeys();
    for (size_t i = 0; i < size_t(kSurfListings); ++i) put(snap::kSurfCounts + 4 * i, gGraphics.surfLayerCount[i]);
    for (size_t k = 0; k < gGraphics.surfLayerKeys.size(); ++k) {
        put(snap::kSurfKeys + 4 * k, gGraphics.surfLayerKeys[k]);
        gsx::storeRecordLE(at(snap::kSurfLayers + sizeof(SurfLayerRec) * k), gGraphics.surfRebuildLog[k]);
    }
}

// The program counter as a byte offset from its module's code base, -1 when that module is
// not loaded.
int32_t moduleOffset(const CharRec& c) {
    const std::string_view name(c.moduleName, strnlen(c.moduleName, sizeof c.moduleName));
    // Program counters count tokens from 1, so 0 or less means there is no position to store, and
    // the result is -1 just as for a module that is not loaded.
    if (c.pc <= 0 || name.empty()) return -1;
    if (!SCRfindLoadedScript(c.moduleSlot > 0 ? c.moduleSlot : -1, name)) return -1;
    // The one-based counter becomes a zero-based byte offset: pc 1 gives 0, pc 5 gives four
    // tokens' worth of bytes. The offset does not depend on where the module is loaded.
    return (c.pc - 1) * int32_t(sizeof(ScrToken));
}

void writeCharacters() {
    for (size_t i = 0; i < gSave.iChrSet.size(); ++i) {
        uint8_t* entry = at(snap::kChars + snap::kCharEntry * i);
        std::fill_n(entry, snap::kCharEntry, uint8_t(0));
        // The set holds character numbers plus one, with 0 for an empty entry; an entry whose
        // character cannot be found is stored the same way as an empty one.
        const CharRec* c = gSave.iChrSet[i] != 0 ? SCRcharAt(gSave.iChrSet[i] - 1) : nullptr;
        if (!c) {
            // An empty entry is all zeros except for its source surface, which is -1 because 0 is
            // itself a surface number.
            gsx::writeLE32(entry + offsetof(CharRec, sourceSurface), uint32_t(-1));
            continue;
        }
        // The stored form differs from the running one in pc and reserved236, so the changes are
        // made to a copy and the live character keeps running undisturbed.
        CharRec stored = *c;
        stored.pc = moduleOffset(*c);
        // The stacks are stored by task-list position, which a load does not rebuild.
        stored.reserved236 = SCRtaskIndex(gSave.iChrSet[i] - 1) + 1;
        gsx::storeRecordLE(entry, stored);
        // The text parameters follow the character record within the same entry; without an
        // extension block that part keeps its zeros.
        if (const ExtPrmBlock* b = c->extBlock ? BLTextPrm(c->extBlock) : nullptr)
            gsx::storeRecordLE(entry + sizeof(CharRec), *b);
    }
}

// The module of the page start being run, as a frame keeps it, or "" when none fits. Not the
// module entered last: that may be another task's.
std::string_view frameModuleName() {
    // A slot in use decides the name alone: its path if that has at most 31 characters, otherwise
    // its base name under the same limit. A longer name is dropped whole, as a cut one could no
    // longer be matched to its module. The current module name serves when the slot is not in use.
    if (const ScriptSlot* s = SCRslot(gScript.curModuleSlot); s && s->inUse()) {
        if (s->path.size() <= 31) return s->path;
        return s->baseName.size() <= 31 ? std::string_view(s->baseName) : std::string_view();
    }
    const std::string_view cur(gScript.curModuleName, strnlen(gScript.curModuleName, sizeof gScript.curModuleName));
    return cur.size() <= 31 ? cur : std::string_view();
}

void writeStacks() {
    // Pushes a temporary frame for the page start on the live main stack, stores all stacks, then
    // takes it off again. With a depth of 2 the frame goes to index 2, the snapshot records depth
    // 3, and the running game is back at 2 afterwards. The depth must be below kCallFrames on
    // entry, which SAVtakeSnapshot checks.
    int32_t& depth = gScript.callDepth[kMainCallSlot];
    CallFrame& top = gScript.callStacks[kMainCallSlot][size_t(depth)];
    const CallFrame saved = top;
    std::memset(&top, 0, sizeof top);
    gsx::copyText(top.moduleName, frameModuleName());
    top.returnOffset = gSave.pageStartOffset;
    // depth is a reference into callDepth, so the loop below stores the raised value for the main
    // stack.
    ++depth;
    for (size_t s = 0; s < size_t(kCallStackCount); ++s) {
        // Frames above the current depth are stored too, which keeps the table at a fixed size;
        // the stored depth tells which ones count.
        for (size_t f = 0; f < size_t(kCallFrames); ++f)
            gsx::storeRecordLE(at(snap::kCallStacks + snap::kCallFrame * (s * kCallFrames + f)),
                               gScript.callStacks[s][f]);
        put(snap::kStackDepths + 4 * s, gScript.callDepth[s]);
    }
    // Both the depth and the overwritten frame go back to what they were, so the scripts see no
    // trace of the push.
    --depth;
    top = saved;
}

void writePage() {
    put(snap::kPageStartOffset, gSave.pageStartOffset);
    put(snap::kPageKind, gText.pageKind);
    put(snap::kPageId, gPageId);
    TXTwriteSnapBlock(std::span<uint8_t, kTxtSnapSize>(at(snap::kTextWindows), kTxtSnapSize));
    std::memcpy(at(snap::kCursorPath), gPlatform.cursorPath, sizeof gPlatform.cursorPath);
    put(snap::kCursorMode, gPlatform.cursorMode);
    put(snap::kCursorShown, gPlatform.cursorShown);
    std::fill_n(at(snap::kReserved), 16, uint8_t(0));
    put(snap::kOverlayHidden, gGraphics.draw.overlayHidden);
    put(snap::kFastForward, gPlatform.fastForward);
    writeStacks();
    for (int32_t v = 0; v < int32_t(snap::kSavedVariables); ++v) put(snap::kVariables + 4 * size_t(v), SCRgetVar(v));
    ADBwriteSnapBlock(at(snap::kAutoSlots));
    gSaveHooks.writeEvtBlock(at(snap::kEvtQueues));
    put(snap::kThumbSource, gGraphics.thumbSource);
    // The thumbnail is built in the shared thumbA buffer from the current source surface and then
    // copied, so thumbA also holds the page's picture afterwards.
    DXGLmakeThumbnail(gGraphics.thumbA.data(), gGraphics.thumbSource, kThumbW, kThumbH, 2, 2);
    std::memcpy(at(snap::kThumb), gGraphics.thumbA.data(), kThumbBytes);
}

}  // namespace

static_assert(snap::kCharStackSlot == offsetof(CharRec, reserved236));
// Ties the byte layout to the record types: 80 character entries, each a CharRec plus 80 bytes of
// text parameters, must end exactly where the chip record begins. A change in a record's size
// stops the build here instead of shifting the fields of saved files.
static_assert(snap::kChars + 80 * snap::kCharEntry == snap::kChip && snap::kCharEntry == sizeof(CharRec) + 80);
static_assert(snap::kFaceConv - snap::kTextWindows == kTxtSnapFaceConv &&
              snap::kCursorPath - snap::kTextWindows == kTxtSnapSize);
static_assert(snap::kEvtQueues + kSaveEvtBlockSize == snap::kThumbSource &&
              snap::kAutoSlots + kAdbSnapSize == snap::kEvtQueues);

void SAVtakeSnapshot(int32_t pageFlags) {
    // Three cases: a page that keeps the snapshot changes nothing, a continued page updates just
    // the choice history, and any other page start rewrites the whole snapshot.
    if (pageFlags & kPageKeepSnapshot) return;
    const bool full = !(pageFlags & kPageContinued);
    // The page-start frame goes on top of the main stack; a full stack leaves the snapshot.
    if (full && gScript.callDepth[kMainCallSlot] >= kCallFrames) {
        SYSdebugOut("Page snapshot not taken: the main call stack is full.\n");
        return;
    }
    // The page's state is written into the snapshot's bytes: work as a copy of them.
    work::chargeCopy(int64_t(gSave.snapshot.bytes.size()));
    if (full) {
        writeMusic();
        writeRebuildLog();
        writeCharacters();
        CHIPwriteSnapRecord(at(snap::kChip));
    }
    // History is written for continued pages as well, so an older snapshot still carries the
    // latest choices.
    for (size_t i = 0; i < size_t(kHistoryEntries); ++i) put(snap::kHistIds + 4 * i, gSave.history.ids[i]);
    std::memcpy(at(snap::kHistChoices), gSave.history.choices.data(), gSave.history.choices.size());
    put(snap::kHistCount, gSave.histCount);
    if (!full) return;
    writePage();
    SAVwritePlaces(gSave.snapshot);
    // Set after the last part is written. A continued page returns before this, so it cannot make
    // a snapshot valid that was never fully taken.
    gSave.snapshotValid = 1;
}

int32_t SAVrefreshThumbnail() {
    if (!gSave.snapshotValid) return 0;
    // With variable 160 at 0 the call still reports success, but the existing thumbnail stays.
    if (SCRgetVar(160) == 0) return 1;
    const bool showGroup = SCRgetVar(1502) == 0;
    if (showGroup) {
        // The group is switched on just for this rendering and switched off again once the picture
        // has been copied.
        CHRshowGroup(1, kThumbGroupMask, 1, 0);
        gGraphics.thumbSource = kThumbRenderSurface;
        gGraphics.draw.overlayHidden = 0;
    }
    gGraphics.backPage = 0;
    DXGLbuildDrawList();
    DXGLsortDrawList();
    // Has to precede the base layers, so that a movie event forces a full redraw in this same
    // pass.
    if (MOVpollEvents()) gGraphics.draw.redrawAll = 1;
    // The top bit tells the layer and cursor drawing that the base layers reported a full redraw.
    const uint32_t full = DXGLdrawBaseLayers(false) ? 0x80000000u : 0u;
    DXGLdrawLayers(full);
    DXGLdrawCursor(full);
    DXGLclearDirty();
    DXGLmakeThumbnail(gGraphics.thumbA.data(), kThumbRenderSurface, kThumbW, kThumbH, 2, 2);
    // Replaces the picture bytes alone; the game state in the snapshot remains that of the page
    // start.
    std::memcpy(at(snap::kThumb), gGraphics.thumbA.data(), kThumbBytes);
    if (showGroup) {
        CHRshowGroup(1, kThumbGroupMask, 0, 0);
        gGraphics.thumbSource = kThumbShownSurface;
    }
    return 1;
}
