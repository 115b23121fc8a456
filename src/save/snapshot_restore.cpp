#include "save/snapshot_restore.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/le.h"
#include "common/le_record.h"
#include "common/path.h"
#include "common/well_known.h"
#include "compositor/blt.h"
#include "compositor/ext_prm.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_filter.h"
#include "graphics/image_load.h"
#include "graphics/paste.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "platform/files/path_safety.h"
#include "platform/input/cursor.h"
#include "platform/system/environment.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/info_files.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/progress_state.h"
#include "save/save_hooks.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/saved_places.h"
#include "save/slot_saves.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/statements.h"
#include "script/variables.h"
#include "sound/music.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"
#include "text/msg_state.h"
#include "text/palettes.h"
#include "text/text_snapshot.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

constexpr int32_t kToken = int32_t(sizeof(ScrToken));
constexpr int32_t kScriptSurfaces = 1000;
constexpr int32_t kLayerKindCopy = 3, kExtFill = 1;

struct Reader {
    const SaveSnapshot& s;
    const uint8_t* at(size_t offset) const { return &s.bytes[offset]; }
    int32_t word(size_t offset) const { return gsx::readLE32s(at(offset)); }
};

std::string_view boundedName(const char* p, size_t size) { return {p, strnlen(p, size)}; }

bool safeName(std::string_view name) {
    std::vector<std::string_view> parts;
    return FPKsplitSafe(name, parts) && !parts.empty();
}

CharRec savedChar(const Reader& r, size_t i) {
    CharRec c;
    gsx::loadRecordLE(c, r.at(snap::kChars + snap::kCharEntry * i));
    return c;
}

// A listed character the restore recreates: its number, or -1 for an entry it passes over.
int32_t restoredNumber(size_t i, const CharRec& c) {
    const int32_t n = gSave.iChrSet[i] - 1;
    if (gSave.iChrSet[i] == 0 || n < 0 || n >= kMainTask) return -1;
    if (c.sourceSurface == -1 && c.extMode != kExtFill) return -1;
    return n;
}

const char* checkModule(std::string_view name, const ScriptSlot*& slot, int32_t* slotNo = nullptr) {
    slot = nullptr;
    if (!safeName(name)) return "a module name the file layer refuses";
    const int32_t n = SCRloadScript(-1, name);
    slot = SCRslot(n);
    if (slotNo) *slotNo = n;
    return slot ? nullptr : "a module that does not load";
}

// Whether a byte offset names an instruction of the module (its end included, as a return may).
const char* checkOffset(const ScriptSlot& slot, int32_t offset) {
    if (offset < 0 || offset % kToken != 0 || offset / kToken > slot.tokenCount())
        return "a program counter outside its module";
    return nullptr;
}

// The page a load resumes: the saved one, or the first page before it that does not
// continue an earlier one.
int32_t resumedPage(int32_t pageId) {
    int32_t id = pageId, flags = 0;
    SAVgetPageOffset(id, &flags);
    while ((flags & kPageContinuation) && SAVpageIndex(id) > 0) {
        --id;
        SAVgetPageOffset(id, &flags);
    }
    return id;
}

// The instruction of the page's IPageStart in the module as it is now: the page table's when
// it places the page there, else the one nearest the saved offset; -1 when the module holds
// none.
int32_t pageInModule(const ScriptSlot& slot, std::string_view module, int32_t pageId, int32_t savedOffset) {
    const int32_t page = SAVpageIndex(pageId);
    if (page < 0) return -1;
    const int32_t offset = SAVgetPageOffset(pageId);
    const int32_t key = gSave.pageTable.scriptKeys[size_t(page)];
    if (key != 0 && key == SAVmoduleKey(std::string(module).c_str()) && offset >= 0 && offset % kToken == 0 &&
        SAVisPageStartAt(slot, offset / kToken, page))
        return offset / kToken;
    return SAVnearestPageStart(slot, page, savedOffset / kToken);
}

// Where the main task resumes, and the name its module loads by.
struct Resume {
    std::string module;
    int32_t slot = 0;
    int32_t ip = 0;
};

// The page's module in the page table, loaded; null when the table has none for it.
const ScriptSlot* tableModule(int32_t pageId, std::string& name, int32_t& slotNo) {
    const int32_t page = SAVpageIndex(pageId);
    const char* n = page >= 0 ? SAVinfoFileName(gSave.pageTable.scriptKeys[size_t(page)]) : nullptr;
    if (!n) return nullptr;
    name.assign(boundedName(n, 32));
    if (!safeName(name)) return nullptr;
    slotNo = SCRloadScript(-1, name);
    return SCRslot(slotNo);
}

// The records of the images the snapshot being checked refers to, read once per check.
std::vector<std::shared_ptr<const PlaceRecord>> gRecords;
std::vector<PlaceImage> gRecordImages;

std::shared_ptr<const PlaceRecord> recordOf(const PlaceImage& image) {
    for (size_t i = 0; i < gRecordImages.size(); ++i)
        if (gRecordImages[i] == image) return gRecords[i];
    gRecordImages.push_back(image);
    gRecords.push_back(SAVfindRecord(image));
    return gRecords.back();
}

// A snapshot that keeps no block of places at all, as the original program writes them: its
// offsets stand as saved.
bool gNoPlaces = false;

// A position the alignment carried, and where: kept so that those inside the saved page can
// be held under the page start it was carried to.
struct Carried {
    std::string module;
    PlaceImage image;
    std::shared_ptr<const PlaceRecord> record;
    CarriedPlace at;
    std::string what;
};
std::vector<Carried> gCarried;
Carried gPageCarried;

// How a saved position stands in the module as it is now.
enum class Placed { Ok, NoPlace, NoRecord, Gone, Inside };

// Where a saved position stands in its module as it is now: at its saved offset when the
// module is the image the save was made with (or the save keeps no places) and the offset is
// a statement boundary; in an edited module where the alignment of the image's statements as
// saved (its place record) with the module's statements carries it, with what it runs next;
// never found again by a description.
Placed placed(const ScriptSlot& slot, int32_t offset, const SavedPlace* place, PlaceRole role, int32_t& at,
              Carried* carried = nullptr) {
    at = -1;
    if (!place && !gNoPlaces) return Placed::NoPlace;
    if (!place || SAVsameImage(*place, slot)) {
        if (checkOffset(slot, offset) || !SCRisStatementBoundary(slot, offset / kToken)) return Placed::Inside;
        at = offset;
        return Placed::Ok;
    }
    const PlaceImage image = SAVplaceImage(*place);
    const std::shared_ptr<const PlaceRecord> was = recordOf(image);
    if (!was) return Placed::NoRecord;
    const CarriedPlace c = SAVcarryPlace(*was, slot, offset, role);
    at = c.offset;
    if (at >= 0 && carried) {
        carried->module = slot.baseName;
        carried->image = image;
        carried->record = was;
        carried->at = c;
    }
    return at < 0 ? Placed::Gone : Placed::Ok;
}

// The reason the restore gives for a position it could not place, when it names a module.
std::string gWhy;

const char* refusal(std::string text) {
    gWhy = std::move(text);
    return gWhy.c_str();
}

const char* notPlaced(Placed p, const std::string& what, std::string_view module) {
    switch (p) {
        case Placed::NoPlace:
            return refusal(what +
                           ", of which the save keeps no place, so it cannot be placed in the scripts as they are");
        case Placed::NoRecord:
            return refusal("the save was made before " + std::string(module) +
                           " changed and cannot be placed: it keeps no record of the script as it was (" + what + ")");
        case Placed::Inside: return refusal(what + ", which is not the start of a statement");
        default: return refusal(what + ", which the script no longer holds");
    }
}

// Positions carried into the module of the saved page stay inside that page, or outside it,
// as they were saved.
const char* checkRelations() {
    const Carried& page = gPageCarried;
    if (!page.record) return nullptr;
    const ScriptSlot* slot = SCRslot(SCRfindLoadedScript(-1, page.module));
    if (!slot) return nullptr;
    for (const Carried& c : gCarried) {
        if (!c.record || !(c.image == page.image) || c.module != page.module) continue;
        const bool was = SAVinPage(*page.record, *slot, false, page.at.was, c.at.was);
        const bool now = SAVinPage(*page.record, *slot, true, page.at.now, c.at.now);
        if (was != now)
            return refusal(c.what +
                           (was ? ", which the edit puts outside its page" : ", which the edit puts inside the page"));
    }
    return nullptr;
}

// The main task resumes at an IPageStart of its page. In the module the save was made with:
// at the saved offset when the page starts there, else at the page's start in that module
// (the page table's, else the nearer one), else in the module the page table gives it. In a
// module edited since, only where the alignment carries the saved IPageStart. Anything else
// refuses the load.
const char* resumePoint(const CallFrame& top, const SavedPlace* place, int32_t& pageId, Resume& out) {
    const std::string framed(boundedName(top.moduleName, sizeof top.moduleName));
    if (framed.empty() || framed.size() == sizeof top.moduleName) return "a page-start frame without its module";
    const ScriptSlot* slot = nullptr;
    int32_t framedSlot = 0;
    if (const char* why = checkModule(framed, slot, &framedSlot)) return why;
    const std::string what = "the page start at offset " + std::to_string(top.returnOffset) + " of " + framed;
    const bool same = gNoPlaces || (place && SAVsameImage(*place, *slot));
    if (pageId == -1 || !same) {
        int32_t at = -1;
        gPageCarried = Carried{};
        if (const Placed p = placed(*slot, top.returnOffset, place, PlaceRole::Page, at, &gPageCarried);
            p != Placed::Ok)
            return notPlaced(p, what, framed);
        const int32_t page = SAVpageIndex(pageId);
        if (pageId != -1 && (resumedPage(pageId) != pageId || !SAVisPageStartAt(*slot, at / kToken, page)))
            return "a page that its scripts no longer start";
        out = {framed, framedSlot, at / kToken};
        return nullptr;
    }
    const int32_t id = resumedPage(pageId);
    const bool offsetFits = !checkOffset(*slot, top.returnOffset);
    if (id == pageId && offsetFits && SAVisPageStartAt(*slot, top.returnOffset / kToken, SAVpageIndex(id))) {
        out = {framed, framedSlot, top.returnOffset / kToken};
        return nullptr;
    }
    if (const int32_t ip = pageInModule(*slot, framed, id, top.returnOffset); ip >= 0) {
        out = {framed, framedSlot, ip};
        pageId = id;
        return nullptr;
    }
    std::string name;
    int32_t tableSlot = 0;
    if (const ScriptSlot* t = tableModule(id, name, tableSlot)) {
        if (const int32_t ip = pageInModule(*t, name, id, top.returnOffset); ip >= 0) {
            out = {name, tableSlot, ip};
            pageId = id;
            return nullptr;
        }
    }
    return "a page that its scripts no longer start";
}

// The offsets the restore gives the saved frames and character tasks: the saved ones where the
// module is the image it was saved with, else where each place is found in the module as it
// is now.
struct Plan {
    std::array<std::array<int32_t, kCallFrames>, kCallStackCount> frames{};
    std::array<int32_t, snap::kCharEntries> chars{};
    Resume page;  // where the main task resumes
    int32_t pageId = -1;
};

const SavedPlace* placeOf(const std::vector<SavedPlace>& places, int32_t owner, int32_t frame, int32_t offset) {
    for (const SavedPlace& p : places)
        if (p.owner == owner && p.frame == frame && p.offset == offset) return &p;
    return nullptr;
}

const char* checkCharacters(const Reader& r, const std::vector<SavedPlace>& places, Plan& plan) {
    for (size_t i = 0; i < gSave.iChrSet.size(); ++i) {
        const CharRec c = savedChar(r, i);
        plan.chars[i] = c.pc;
        if (restoredNumber(i, c) < 0) continue;
        if (c.textWindow < 0 || c.textWindow >= kTextWindows) return "a character's text window outside the table";
        if (c.visDepth < 0 || c.visDepth > 3) return "a character's visibility depth outside its stack";
        if (c.clipIndex < -1 || c.clipIndex >= 16) return "a character's clip index outside the clip table";
        if (c.extMode < 0 || c.extMode > kDrawModeEntries - 31) return "a character's draw effect outside the table";
        if (c.reserved236 < 0 || c.reserved236 > kMaxCharTasks) return "a character's call stack outside the stacks";
        if (c.pc == -1) continue;
        const std::string_view name = boundedName(c.moduleName, sizeof c.moduleName);
        if (name.size() == sizeof c.moduleName) return "a character's module name without its end";
        const ScriptSlot* slot = nullptr;
        if (const char* why = checkModule(name, slot)) return why;
        int32_t at = -1;
        Carried carried;
        carried.what = "the task of character " + std::to_string(restoredNumber(i, c)) + " at offset " +
                       std::to_string(c.pc) + " of " + std::string(name);
        if (const Placed p = placed(*slot, c.pc, placeOf(places, kPlaceCharOwner + int32_t(i), 0, c.pc),
                                    PlaceRole::Task, at, &carried);
            p != Placed::Ok)
            return notPlaced(p, carried.what, name);
        if (carried.record) gCarried.push_back(std::move(carried));
        plan.chars[i] = at;
    }
    return nullptr;
}

CallFrame savedFrame(const Reader& r, size_t stack, size_t frame) {
    CallFrame f;
    gsx::loadRecordLE(f, r.at(snap::kCallStacks + snap::kCallFrame * (stack * kCallFrames + frame)));
    return f;
}

// The stacks a restore gives its tasks: the main task's and each restarted task's; every one
// when a restarted task's save did not say which was its own.
std::array<bool, kCallStackCount> restoredStacks(const Reader& r) {
    std::array<bool, kCallStackCount> used{};
    used[kMainCallSlot] = true;
    for (size_t i = 0; i < gSave.iChrSet.size(); ++i) {
        const CharRec c = savedChar(r, i);
        if (restoredNumber(i, c) < 0 || c.pc == -1) continue;
        if (c.reserved236 <= 0) used.fill(true);
        else if (c.reserved236 <= kCallStackCount) used[size_t(c.reserved236 - 1)] = true;
    }
    return used;
}

// Each return address the restore keeps must be found in the scripts as they are now.
const char* checkFrames(const Reader& r, const std::vector<SavedPlace>& places, Plan& plan) {
    const std::array<bool, kCallStackCount> used = restoredStacks(r);
    for (size_t s = 0; s < size_t(kCallStackCount); ++s) {
        const int32_t depth = r.word(snap::kStackDepths + 4 * s);
        // The main stack's top is the page start, found again on its own.
        const int32_t checked = s == size_t(kMainCallSlot) ? depth - 1 : depth;
        for (int32_t f = 0; f < kCallFrames; ++f) {
            const CallFrame frame = savedFrame(r, s, size_t(f));
            plan.frames[s][size_t(f)] = frame.returnOffset;
            if (!used[s] || f >= checked) continue;
            const std::string name(boundedName(frame.moduleName, sizeof frame.moduleName));
            if (name.size() == sizeof frame.moduleName) return "a call frame's module name without its end";
            const ScriptSlot* slot = nullptr;
            if (const char* why = checkModule(name, slot)) return why;
            int32_t at = -1;
            Carried carried;
            carried.what = "the return address " + std::to_string(frame.returnOffset) + " into " + name +
                           " (call stack " + std::to_string(s) + ", frame " + std::to_string(f) + ")";
            if (const Placed p = placed(*slot, frame.returnOffset, placeOf(places, int32_t(s), f, frame.returnOffset),
                                        PlaceRole::Return, at, &carried);
                p != Placed::Ok)
                return notPlaced(p, carried.what, name);
            if (carried.record) gCarried.push_back(std::move(carried));
            plan.frames[s][size_t(f)] = at;
        }
    }
    return nullptr;
}

const char* checkStacks(const Reader& r, const std::vector<SavedPlace>& places, Plan& plan) {
    for (size_t s = 0; s < size_t(kCallStackCount); ++s) {
        const int32_t depth = r.word(snap::kStackDepths + 4 * s);
        if (depth < 0 || depth > kCallFrames) return "a call-stack depth outside its stack";
    }
    const int32_t mainDepth = r.word(snap::kStackDepths + 4 * kMainCallSlot);
    if (mainDepth < 1) return "no page-start frame on the main stack";
    const CallFrame top = savedFrame(r, size_t(kMainCallSlot), size_t(mainDepth - 1));
    int32_t pageId = r.word(snap::kPageId);
    Resume resume;
    const SavedPlace* place = placeOf(places, kMainCallSlot, mainDepth - 1, top.returnOffset);
    if (const char* why = resumePoint(top, place, pageId, resume)) return why;
    plan.page = resume;
    plan.pageId = pageId;
    return checkFrames(r, places, plan);
}

const char* check(const Reader& r, Plan& plan) {
    for (size_t i = 0; i < size_t(kSurfListings); ++i) {
        const int32_t n = r.word(snap::kSurfCounts + 4 * i);
        if (n < 0 || n > kSurfLayers) return "a surface layer count outside the log";
    }
    const int32_t hist = r.word(snap::kHistCount);
    if (hist < 0 || hist > kHistoryEntries) return "a history count outside the history";
    if (const char* why =
            TXTcheckSnapBlock(std::span<const uint8_t, kTxtSnapSize>(r.at(snap::kTextWindows), kTxtSnapSize)))
        return why;
    const std::string_view cursor = boundedName(reinterpret_cast<const char*>(r.at(snap::kCursorPath)), 32);
    if (cursor.size() == 32) return "a cursor path without its end";
    if (!cursor.empty() && !safeName(cursor)) return "a cursor path the file layer refuses";
    if (!gSaveHooks.checkEvtBlock(r.at(snap::kEvtQueues))) return "event queues or map entries outside their tables";
    const PlacesBlock block = SAVplacesBlock(r.s);
    if (block == PlacesBlock::Damaged)
        return "the save keeps no record of its places (damaged there), so it cannot be placed in the scripts as they "
               "are";
    gNoPlaces = block == PlacesBlock::None;
    const std::vector<SavedPlace> places = SAVreadPlaces(r.s);
    gRecords.clear();
    gRecordImages.clear();
    gCarried.clear();
    gPageCarried = Carried{};
    if (const char* why = checkStacks(r, places, plan)) return why;
    if (const char* why = checkCharacters(r, places, plan)) return why;
    return checkRelations();
}

// The name of an info-file key without its folder, or "".
std::string_view keyFileName(int32_t key) {
    const char* n = key > 0 ? SAVinfoFileName(key) : nullptr;
    return n ? gsx::fileNamePart(boundedName(n, 32)) : std::string_view();
}

void recordName(int32_t surface, int32_t subEntry, std::string_view name, size_t size) {
    if (surface < 0 || surface >= kScriptSurfaces || subEntry < 0 || subEntry >= kSurfNameLen / 16) return;
    char* e = gGraphics.surfNameTable[surface] + 16 * subEntry;
    std::memset(e, 0, size);
    gsx::copyText(e, size, name);
}

struct Log {
    std::array<int32_t, kSurfListings> counts;
    std::array<int32_t, kSurfListings * kSurfLayers> keys;
    std::array<SurfLayerRec, kSurfListings * kSurfLayers> layers;
};

void readLog(const Reader& r, Log& log) {
    for (size_t i = 0; i < log.counts.size(); ++i) log.counts[i] = r.word(snap::kSurfCounts + 4 * i);
    for (size_t k = 0; k < log.keys.size(); ++k) {
        log.keys[k] = r.word(snap::kSurfKeys + 4 * k);
        gsx::loadRecordLE(log.layers[k], r.at(snap::kSurfLayers + sizeof(SurfLayerRec) * k));
    }
}

int32_t lowSigned(int32_t w) { return int32_t(int16_t(uint16_t(uint32_t(w) & 0xFFFF))); }
bool highZero(int32_t w) { return (uint32_t(w) >> 16) == 0; }

ColourCurve curveOf(int32_t w) {
    const uint32_t u = uint32_t(w);
    return {int32_t(u & 0xFF), int32_t((u >> 8) & 0xFF), int32_t((u >> 16) & 0xFF), int32_t(u >> 24)};
}

void replayLayer(const Log& log, size_t listing, int32_t layer) {
    const int32_t s = gSave.iSurfSet[listing] - 1;
    const size_t k = listing * kSurfLayers + size_t(layer);
    const int32_t key = log.keys[k];
    const SurfLayerRec& w = log.layers[k];
    const std::string name(keyFileName(key));
    const char* full = key > 0 ? SAVinfoFileName(key) : nullptr;
    if (key > 0 && highZero(w.xWidth) && highZero(w.yHeight)) {
        if (full) DXGLloadSurf(s, full, 0, 256);
        recordName(s, 0, name, kSurfNameLen);
    } else if (key > 0 && w.maskListing != 0) {
        const int32_t m = w.maskListing;
        const bool listed = m >= 0 && m < kSurfListings;
        const int32_t maskSurface = listed ? gSave.iSurfSet[size_t(m)] - 1 : -1;
        const char* mask = w.maskKey > 0 ? SAVinfoFileName(w.maskKey) : nullptr;
        if (full && mask && maskSurface >= 0)
            DXGLpasteMasked(s, maskSurface, lowSigned(w.xWidth), lowSigned(w.yHeight), full, mask, 0, 256);
        recordName(s, layer, name, 16);
        if (maskSurface >= 0) {
            const int32_t maskCount = listed ? std::clamp(log.counts[size_t(m)], 1, kSurfLayers) : 1;
            recordName(maskSurface, maskCount - 1, keyFileName(w.maskKey), 16);
        }
    } else if (key > 0) {
        if (full) DXGLpasteSurf(s, lowSigned(w.xWidth), lowSigned(w.yHeight), full, 0, w.param, 256);
        recordName(s, layer, name, 16);
    } else {
        if ((w.xWidth & 0xFFFF) && (w.yHeight & 0xFFFF)) {
            DXGLcreateSurf(s, w.xWidth & 0xFFFF, w.yHeight & 0xFFFF, uint32_t(w.flags));
        } else if (key == -1) {
            const ColourCurves curves{curveOf(w.param), curveOf(w.maskListing), curveOf(w.maskKey)};
            DXGLcolorFilter(s, s, int32_t(uint32_t(w.flags) & 0xFF), int32_t((uint32_t(w.flags) >> 8) & 0xFF), curves);
        }
        if (s < kScriptSurfaces) std::memset(gGraphics.surfNameTable[s], 0, kSurfNameLen);
    }
}

// Base pictures first, so pastes and masks find every listed surface built.
void rebuildSurfaces(const Reader& r) {
    auto log = std::make_unique<Log>();
    readLog(r, *log);
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < size_t(kSurfListings); ++i) {
            const int32_t s = gSave.iSurfSet[i] - 1;
            if (gSave.iSurfSet[i] == 0 || s < 0 || s >= kScriptSurfaces) continue;
            const int32_t count = log->counts[i];
            if (pass == 0 && count > 0) replayLayer(*log, i, 0);
            for (int32_t layer = 1; pass == 1 && layer < count; ++layer) replayLayer(*log, i, layer);
        }
    }
    // The replay's own entries give way to the saved log.
    gGraphics.surfLayerCount = log->counts;
    gGraphics.surfLayerKeys = log->keys;
    gGraphics.surfRebuildLog = log->layers;
}

// A restarted task and the stack slot it held when saved (-1: a save that did not say).
struct RestartedTask {
    int32_t n, savedSlot;
};

// False when a module failed to load: the restore stops there.
bool restoreCharacters(const Reader& r, const Plan& plan, std::vector<RestartedTask>& restarted) {
    for (size_t i = 0; i < gSave.iChrSet.size(); ++i) {
        const CharRec saved = savedChar(r, i);
        const int32_t n = restoredNumber(i, saved);
        if (n < 0) continue;
        CharRec* c = SCRcharAlloc(n);
        if (!c) continue;
        *c = saved;
        c->moduleName[sizeof c->moduleName - 1] = 0;
        // Nothing from the file is a handle: the module slot comes from the load.
        c->msgPos = 0;
        c->moduleSlot = 0;
        c->pc = 0;
        c->extBlock = 0;
        c->reserved236 = 0;
        if (saved.pc != -1) {
            const int32_t slot = SCRloadScript(-1, boundedName(saved.moduleName, sizeof saved.moduleName));
            if (!SCRslot(slot)) return false;
            if (SCRstartChar(n, c->moduleName, plan.chars[i] / kToken + 1)) {
                c->moduleSlot = slot;
                restarted.push_back({n, saved.reserved236 - 1});
            }
        }
        if (saved.extBlock != 0) {
            const int32_t b = BLTallocExtPrm(n);
            if (ExtPrmBlock* block = BLTextPrm(b)) {
                gsx::loadRecordLE(*block, r.at(snap::kChars + snap::kCharEntry * i + sizeof(CharRec)));
                block->owner = n;
                c->extBlock = b;
            }
        }
        if (c->layerKind == kLayerKindCopy) c->shown = c->changed = 0;
        else c->changed = 1;
    }
    return true;
}

void restorePageWords(const Reader& r) {
    for (size_t i = 0; i < size_t(kHistoryEntries); ++i) gSave.history.ids[i] = r.word(snap::kHistIds + 4 * i);
    std::memcpy(gSave.history.choices.data(), r.at(snap::kHistChoices), gSave.history.choices.size());
    gSave.histCount = r.word(snap::kHistCount);
    gSave.pageStartOffset = r.word(snap::kPageStartOffset);
    gText.pageKind = r.word(snap::kPageKind);
    gPageId = r.word(snap::kPageId);
    // The page's own entry goes; its IPageStart adds it again. A page outside the table has
    // flags 0.
    int32_t flags = 0;
    SAVgetPageOffset(gPageId, &flags);
    if (gPageId != -1 && !(flags & kPageNoHistory) && gSave.histCount > 0) --gSave.histCount;
}

void readStack(const Reader& r, const Plan& plan, size_t from, size_t to) {
    for (size_t f = 0; f < size_t(kCallFrames); ++f) {
        gScript.callStacks[to][f] = savedFrame(r, from, f);
        gScript.callStacks[to][f].returnOffset = plan.frames[from][f];
    }
    gScript.callDepth[to] = r.word(snap::kStackDepths + 4 * from);
}

// The main task and each restarted task take the stacks saved with them, wherever the task
// list now puts a task (a save that did not record the slots gives it the saved stack at its
// new place in the list). A kept task goes on with the stack it has.
void restoreStacks(const Reader& r, const Plan& plan, const std::vector<RestartedTask>& restarted) {
    readStack(r, plan, size_t(kMainCallSlot), size_t(kMainCallSlot));
    for (const RestartedTask& t : restarted) {
        const int32_t i = SCRtaskIndex(t.n);
        if (i >= 0) readStack(r, plan, size_t(t.savedSlot >= 0 ? t.savedSlot : i), size_t(i));
    }
}

void restoreState(const Reader& r, const Plan& plan, const std::vector<RestartedTask>& restarted) {
    TXTreadSnapBlock(std::span<const uint8_t, kTxtSnapSize>(r.at(snap::kTextWindows), kTxtSnapSize));
    std::memcpy(gPlatform.cursorPath, r.at(snap::kCursorPath), sizeof gPlatform.cursorPath);
    gPlatform.cursorMode = r.word(snap::kCursorMode);
    gPlatform.cursorShown = r.word(snap::kCursorShown);
    gGraphics.draw.overlayHidden = r.word(snap::kOverlayHidden);
    gPlatform.fastForward = r.word(snap::kFastForward);
    restoreStacks(r, plan, restarted);
    for (int32_t v = 0; v < int32_t(snap::kSavedVariables); ++v) SCRsetVar(v, r.word(snap::kVariables + 4 * size_t(v)));
    ADBreadSnapBlock(r.at(snap::kAutoSlots));
    gSaveHooks.readEvtBlock(r.at(snap::kEvtQueues));
    gGraphics.thumbSource = r.word(snap::kThumbSource);
    std::memcpy(gGraphics.thumbA.data(), r.at(snap::kThumb), kThumbBytes);
    // The reserved bytes clear the slot-thumbnail display; the music's entry is no picture.
    std::memcpy(gGraphics.thumbB.data(), r.at(snap::kThumbReserved), kThumbBytes);
    std::fill_n(gGraphics.thumbB.data() + (snap::kMusicEntryKey - snap::kThumbReserved), snap::kMusicEntryBytes,
                uint8_t(0));
}

// The recorded music, by the name of the entry it was recorded by when the save keeps one
// (the running game may have registered other entries, or none, under its key), else by the
// key's entry. The record stays the saved one, so that the next save keeps this music too.
void restartMusic(const Reader& r) {
    const int32_t key = r.word(snap::kMusicKey);
    if (key == 0) return;
    const auto* saved = reinterpret_cast<const char*>(r.at(snap::kMusicEntryName));
    const std::string_view kept = boundedName(saved, 32);
    const bool byName = r.word(snap::kMusicEntryKey) == key && kept.size() < 32 && safeName(kept);
    const char* entry = byName ? nullptr : SAVinfoFileName(key);
    const std::string name = byName ? std::string(kept) : std::string(entry ? entry : "");
    if (name.empty()) return;
    int32_t p[5];
    for (size_t i = 0; i < 5; ++i) p[i] = r.word(snap::kMusicParams + 4 * i);
    const int32_t kind = SNDplayMusic(name, p[0], p[1], p[2], p[3], p[4]);
    if (kind == 0 || !byName) return;
    gSound.music.fileKey = key;
    gSound.music.kind = kind;
    std::copy(p, p + 5, gSound.music.params);
    gsx::copyText(gSound.music.fileName, name.c_str());
}

// The looping sound that variables 40-49 describe.
void replayLoopSound() {
    char name[4 * kVarLoopSeNameVars + 1] = {};
    for (int32_t i = 0; i < kVarLoopSeNameVars; ++i)
        gsx::writeLE32(reinterpret_cast<uint8_t*>(name) + 4 * i, uint32_t(SCRgetVar(kVarLoopSeName + i)));
    const std::string_view n(name, strnlen(name, sizeof name));
    if (n.empty()) return;
    if (!safeName(n)) {
        SYSdebugOut("Looping sound of the save ignored: unsafe name\n");
        return;
    }
    SNDplayPcm(n, SCRgetVar(kVarLoopSeChannel), SCRgetVar(kVarLoopSeLoopStart), SCRgetVar(kVarLoopSeLoopEnd),
               SCRgetVar(kVarLoopSeLeft), SCRgetVar(kVarLoopSeRight));
}

std::string loadCallScriptName() {
    std::string name = gSave.loadCallScript;
    name.push_back('\0');
    STRpathSeparators(name.data());
    name.resize(std::strlen(name.c_str()));
    if (!gsx::equalsNoCase(gsx::extensionOf(name), "gks")) name += ".gks";
    return name;
}

// False when the main task's module does not load.
bool resumeMainTask(const Plan& plan) {
    CharRec* m = SCRcharAt(kMainTask);
    if (!m) return false;
    int32_t& depth = gScript.callDepth[kMainCallSlot];
    if (depth < 1) return false;
    // Found by the check; loaded again by name, since the tasks' modules loaded since may
    // have taken its slot.
    Resume resume = plan.page;
    resume.slot = SCRloadScript(-1, resume.module);
    const ScriptSlot* slot = SCRslot(resume.slot);
    if (!slot || resume.ip > slot->tokenCount()) return false;
    gPageId = plan.pageId;
    const std::string& module = resume.module;
    gScript.callStacks[kMainCallSlot][size_t(--depth)] = CallFrame{};
    m->moduleSlot = resume.slot;
    SCRsetModuleName(*m, slot->baseName);
    gsx::copyText(gScript.curModuleName, module);
    const int32_t ip = resume.ip;
    m->pc = ip + 1;
    m->msgPos = 0;
    // A wait or a loop left half-done on the page the load left would cut the loaded page short.
    m->waitTimer = 0;
    m->loopRunning = 0;
    m->loopSite = 0;
    m->loopCount = 0;

    if (!gSave.loadCallLabel.empty()) {
        const std::string script = loadCallScriptName();
        int32_t callSlot = 0;
        const int32_t target = SCRfindExtLabel(&callSlot, -1, script, gSave.loadCallLabel, true);
        const ScriptSlot* cs = SCRslot(callSlot);
        if (target >= 0 && cs && depth < kCallFrames) {
            CallFrame& f = gScript.callStacks[kMainCallSlot][size_t(depth++)];
            f = CallFrame{};
            gsx::copyText(f.moduleName, module);
            f.returnOffset = ip * kToken;
            m->pc = target + 1;
            m->moduleSlot = callSlot;
            SCRsetModuleName(*m, cs->baseName);
            gsx::copyText(gScript.curModuleName, script);
        }
    }
    gSave.loadCallScript.clear();
    gSave.loadCallLabel.clear();
    gScript.curModuleSlot = m->moduleSlot;
    gScript.stmtStart = m->pc - 1;
    return true;
}

// A replayed record that the restore freed is no record any more.
void forgetFreedReplayTask() {
    if (!gScript.replayTask) return;
    for (int32_t n = 0; n < kCharCount; ++n)
        if (SCRcharAt(n) == gScript.replayTask) return;
    gScript.replayTask = nullptr;
}

}  // namespace

const char* SAVcheckSnapshot(const SaveSnapshot& s) {
    auto plan = std::make_unique<Plan>();
    return check(Reader{s}, *plan);
}

int32_t SAVrestoreSnapshot(const SaveSnapshot& s) {
    const Reader r{s};
    auto plan = std::make_unique<Plan>();
    if (const char* why = check(r, *plan)) {
        SYSdebugOut("Load refused: %s.\n", why);
        return 0;
    }
    if (gNoPlaces)
        SYSdebugOut("The save keeps no places (as the original program writes it): it loads at its offsets.\n");
    // A jump reserved on the page the load leaves has no place on the loaded one.
    gScript.reserveJumps = {};
    SNDstopMusic(0);
    for (int32_t n = 0; n < kScriptSurfaces; ++n)
        if (!SAVinSaveSet(gSave.iSSurfSet, n)) DXGLfreeSurf(n);
    for (int32_t n = 0; n < kMainTask; ++n)
        if (!SAVinSaveSet(gSave.iSChrSet, n)) SCRcharFree(n);
    forgetFreedReplayTask();
    CHIPfree(0);

    restartMusic(r);
    rebuildSurfaces(r);
    std::vector<RestartedTask> restarted;
    if (!restoreCharacters(r, *plan, restarted)) return 0;
    CHIPreadSnapRecord(r.at(snap::kChip));
    restorePageWords(r);
    restoreState(r, *plan, restarted);
    replayLoopSound();
    if (!resumeMainTask(*plan)) return 0;
    SYSsetModeFlags(kModeSkipRequested | kModeSkipping | kModeAutoRequested | kModeAuto, ModeOp::Clear, ModeBy::Direct);
    // The saved page starts again from its beginning: no option's text is under way, so a
    // choice's colours left current by a load in the middle of one must not stay (a replay
    // that a kept task goes on with keeps its own).
    if (!gScript.replayTask) gText.curPalette = 0;
    for (int32_t n = 0; n < kMainTask; ++n)
        if (CharRec* c = SCRcharAt(n)) c->changed = 1;
    INPloadCursor(gPlatform.cursorPath);
    INPupdateCursor(1);
    ADBresumeAfterLoad();
    return 1;
}
