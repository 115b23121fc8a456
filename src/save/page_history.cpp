// The visited pages: the upkeep of a page start and the commands a history screen reads
// them with.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/cp932.h"
#include "common/path.h"
#include "save/info_files.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"

// The ids start as zero, which is also a valid page number, so the count alone tells which entries
// are visits.
HistoryList SAVemptyHistory() {
    HistoryList h{};
    h.choices.fill(kNoChoice);
    return h;
}

namespace {

constexpr uint32_t kPageNumberMask = 0x0FFFFFFF;

// The XOR leaves only differing bits and the mask drops the kind, so 0x20000005 and 0x00000005 are
// the same page 5.
bool samePage(int32_t a, int32_t b) { return ((uint32_t(a) ^ uint32_t(b)) & kPageNumberMask) == 0; }

// Ownership comes from the page table as it is now, since the history stores no module. An id
// outside the table belongs to no module.
bool belongsTo(int32_t pageId, int32_t moduleKey) {
    const int32_t n = SAVpageNumber(pageId);
    return n >= 0 && gSave.pageTable.scriptKeys[size_t(n)] == moduleKey;
}

// The last entry of the page in the module, or -1.
int32_t lastVisit(int32_t pageId, int32_t moduleKey) {
    for (int32_t i = gSave.histCount - 1; i >= 0; --i) {
        const int32_t id = gSave.history.ids[size_t(i)];
        if (samePage(id, pageId) && belongsTo(id, moduleKey)) return i;
    }
    return -1;
}

// The value scripts get for a page: its table flags with the id's kind in bits 12-15.
int32_t flagsValue(int32_t pageId) {
    // The table's own bits 12-15 are cleared first so they cannot mix with the kind: flags 0x10001
    // and an id of kind 2 give 0x12001.
    return int32_t((uint32_t(SAVpageFlagsOf(pageId)) & ~0xF000u) | ((uint32_t(pageId) >> 28) << 12));
}

void CmdIHistReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    // Only the count goes to zero. The old entries stay in the arrays until later visits overwrite
    // them.
    gSave.histCount = 0;
}

void CmdIHistCntGet(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    SCRsetVar(var, gSave.histCount);
}

void CmdIHistGet(ArgCursor& c) {
    const int32_t index = SCRargInt(c, 0), pageVar = SCRargInt(c, -1), flagsVar = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    // The index is kept before the range check, so histIndex can hold a value outside the list.
    gSave.histIndex = index;
    gScript.replayCount = 0;
    // An index past the list names no page: the variables keep what they hold.
    if (index < 0 || index >= gSave.histCount) return;
    const int32_t id = gSave.history.ids[size_t(index)];
    SCRsetVar(pageVar, int32_t(uint32_t(id) & kPageNumberMask));
    SCRsetVar(flagsVar, flagsValue(id));
}

void CmdIHistRewind(ArgCursor& c) {
    const int32_t v = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    gSave.pageStartOffset = gScript.stmtStart * int32_t(sizeof(ScrToken));
    // This id stands when the module has no key or the page has no earlier visit there; otherwise
    // the stored id replaces it below, with the kind it was visited with.
    gPageId = v;
    const int32_t key = SAVrunningModuleKey();
    if (key == 0 || v == -1) return;
    const int32_t i = lastVisit(v, key);
    if (i < 0) return;
    // The found visit is cut off together with everything after it: with 10 entries and the visit
    // at 6, the count becomes 6. Entry 6 is still in the array, so its id can be read afterwards.
    gSave.histCount = i;
    gPageId = gSave.history.ids[size_t(i)];
}

// Unlike the other history commands this one also writes its variable under the replay guard,
// because the guard is what it reports.
void CmdIHistChk(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    SCRsetVar(var, SCRreplayGuarded() ? 1 : 0);
}

}  // namespace

int32_t SAVpageNumber(int32_t pageId) {
    if (pageId == -1) return -1;
    const uint32_t n = uint32_t(pageId) & kPageNumberMask;
    return n < uint32_t(kPageTableSize) ? int32_t(n) : -1;
}

int32_t SAVpageFlagsOf(int32_t pageId) {
    const int32_t n = SAVpageNumber(pageId);
    return n >= 0 ? gSave.pageTable.flags[size_t(n)] : 0;
}

int32_t SAVmoduleKey(const char* moduleName) {
    const std::string_view name(moduleName, strnlen(moduleName, 260));
    if (name.empty()) return 0;
    const std::string_view stem = gsx::withoutExtension(name);
    // The stem and its dot, so "scene.gks" never takes the entry of "scene2.gks".
    const std::string_view prefix = name.substr(0, stem.size() < name.size() ? stem.size() + 1 : name.size());
    for (size_t e = 0; e < size_t(kInfoFiles); ++e) {
        // Key 0 marks an unused entry, and so 0 can also serve as the result for no match.
        if (gSave.iFileKeys[e] == 0) continue;
        const char* entry = gSave.iFileNames[e].data();
        const std::string_view n(entry, strnlen(entry, gSave.iFileNames[e].size()));
        if (n.size() >= prefix.size() && gsx::equalsNoCase(n.substr(0, prefix.size()), prefix))
            return gSave.iFileKeys[e];
    }
    return 0;
}

int32_t SAVrunningModuleKey() {
    // The module of the instructions being run: a character task's page belongs to its own
    // module, whatever module another task entered last.
    return SAVmoduleKey(SCRrunningModule().c_str());
}

// Both bounds are clamped to the list and a reversed range becomes empty. Ids and choices move
// together so each choice stays with its page. Erasing [3, 5) of 10 entries moves 5-9 to 3-7 and
// leaves a count of 8.
void SAVhistoryErase(int32_t first, int32_t last) {
    first = std::clamp(first, 0, gSave.histCount);
    last = std::clamp(last, first, gSave.histCount);
    if (first == last) return;
    std::copy(gSave.history.ids.begin() + last, gSave.history.ids.begin() + gSave.histCount,
              gSave.history.ids.begin() + first);
    std::copy(gSave.history.choices.begin() + last, gSave.history.choices.begin() + gSave.histCount,
              gSave.history.choices.begin() + first);
    gSave.histCount -= last - first;
}

void SAVhistoryVisit(int32_t pageId, int32_t moduleKey) {
    gSave.histCount = std::clamp(gSave.histCount, 0, kHistoryEntries);
    if (const int32_t i = lastVisit(pageId, moduleKey); i >= 0) {
        // Without a cut point everything from the old visit to the end goes. The search begins at
        // the old visit itself, so a page that is a cut point loses only its own entry. With A B C
        // D and C a cut point, visiting B again leaves A D B.
        int32_t j = gSave.histCount;
        for (int32_t k = i; k < gSave.histCount; ++k)
            if (SAVpageFlagsOf(gSave.history.ids[size_t(k)]) & kPageCutPoint) {
                j = k + 1;
                break;
            }
        SAVhistoryErase(i, j);
    }
    if (gSave.histCount >= kHistoryEntries) {
        // The oldest entry goes in any case, hence the start at 1, and the continuation pages
        // after it follow because their first page is gone. At least one place is free for the
        // append.
        int32_t k = 1;
        while (k < gSave.histCount && (SAVpageFlagsOf(gSave.history.ids[size_t(k)]) & kPageContinuation)) ++k;
        SAVhistoryErase(0, k);
    }
    gSave.history.ids[size_t(gSave.histCount)] = pageId;
    gSave.history.choices[size_t(gSave.histCount)] = kNoChoice;
    // The index ends one past the newest entry, equal to the count.
    gSave.histIndex = ++gSave.histCount;
    gScript.replayCount = 0;
}

void SAVbindHistoryCommands() {
    SCRbindHandler("IHistReset", CmdIHistReset);
    SCRbindHandler("IHistCntGet", CmdIHistCntGet);
    SCRbindHandler("IHistGet", CmdIHistGet);
    SCRbindHandler("IHistRewind", CmdIHistRewind);
    SCRbindHandler("IHistChk", CmdIHistChk);
}
