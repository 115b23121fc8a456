/*
 * Fills the page table in gSave and answers lookups of page starts. A cache image is decoded if it
 * has the right size; otherwise the listed scripts are loaded one by one and their tokens searched
 * for page statements. The same recognizer, pageStatement, serves that scan and the later searches
 * in a single module, so they agree on what counts as a page start. The offset and flag lookups
 * need the table built first, while the two module searches read only the tokens.
 */
#include "save/page_table.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/le.h"
#include "common/path.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "save/info_files.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/slots.h"

namespace {

bool plainInt(const ScrToken& t) { return t.kind == kTokInt && uint16_t(t.code) == kTagInt; }

struct PageStatement {
    size_t at;  // the statement's first token
    int32_t page, flags;
};

// The IPageStart statement whose command is token i, when its page and flags are plain
// constants: only those can be looked up before the statement runs.
std::optional<PageStatement> pageStatement(const std::vector<ScrToken>& t, size_t i) {
    if (i >= t.size() || t[i].kind != kTokCommand || t[i].code != gScrSpecialIds[20]) return std::nullopt;
    // Arguments stand before their command. With two, the page is at i - 2 and the flags at i - 1;
    // with one, the page is at i - 1 and the flags count as 0.
    const size_t args = t[i].count >= 2 ? 2 : t[i].count == 1 ? 1 : 0;
    if (args == 0 || i < args || !plainInt(t[i - args])) return std::nullopt;
    if (args == 2 && !plainInt(t[i - 1])) return std::nullopt;
    return PageStatement{i - args, t[i - args].value, args == 2 ? t[i - 1].value : 0};
}

void scanScript(int32_t key, const ScriptSlot& s) {
    const auto& t = s.image.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto st = pageStatement(t, i);
        // Pages outside the table are passed over. When a page number occurs twice, the statement
        // scanned last keeps the entry.
        if (!st || st->page < 0 || st->page >= kPageTableSize) continue;
        gSave.pageTable.scriptKeys[size_t(st->page)] = key;
        gSave.pageTable.offsets[size_t(st->page)] = int32_t(st->at * sizeof(ScrToken));
        gSave.pageTable.flags[size_t(st->page)] = st->flags;
    }
}

void CmdIPageInit(ArgCursor&) {
    if (!SCRreplayGuarded()) SAVbuildPageTable();
}

}  // namespace

bool SAVreadPageInfo(const uint8_t* data, size_t size) {
    if (!data || size != kPageInfoSize) return false;
    for (size_t i = 0; i < size_t(kPageTableSize); ++i) {
        // Three arrays of 20000 four-byte values follow 8 leading bytes, so they begin at 8, 80008
        // and 160008 and end at 240008, the size checked above.
        gSave.pageTable.scriptKeys[i] = gsx::readLE32s(data + 8 + 4 * i);
        gSave.pageTable.offsets[i] = gsx::readLE32s(data + 80008 + 4 * i);
        gSave.pageTable.flags[i] = gsx::readLE32s(data + 160008 + 4 * i);
    }
    return true;
}

int32_t SAVbuildPageTable() {
    // The cache is the compiled file PageInfo, found as any compiled file is: the name as given
    // first (at the top of the game folder), then with the compiled files' extensions, then in
    // their folder; archives before loose files at each step.
    uint32_t size = 0;
    std::string path;
    std::unique_ptr<uint8_t, FpkFree> file;
    if (FPKresolvePath(path, nullptr, "PageInfo", "ScrBin")) file.reset(FPKload(path, 1, 1, 0, &size));
    if (file && SAVreadPageInfo(file.get(), size)) return 1;
    file.reset();
    // Clearing first leaves key 0 for each page the scan does not find.
    gSave.pageTable = {};
    for (size_t e = 0; e < size_t(kInfoFiles); ++e) {
        if (gSave.iFileKeys[e] == 0) continue;
        const char* name = gSave.iFileNames[e].data();
        const std::string_view n(name, strnlen(name, 32));
        if (!gsx::equalsNoCase(gsx::extensionOf(n), "gks")) continue;
        // This must be asked before the load: only scripts loaded just for the scan are freed
        // again, while those already in a slot stay.
        const bool wasLoaded = SCRfindLoadedScript(-1, n) != 0;
        const int32_t slot = SCRloadScript(-1, n);
        const ScriptSlot* s = SCRslot(slot);
        if (!s) continue;
        scanScript(gSave.iFileKeys[e], *s);
        if (!wasLoaded) SCRfreeSlot(slot);
    }
    return 1;
}

int32_t SAVpageIndex(int32_t pageId) {
    // The mask clears the sign bit, so the page cannot be negative and one upper bound is enough.
    const int32_t page = int32_t(uint32_t(pageId) & 0x0FFFFFFFu);
    return (pageId != -1 && page < kPageTableSize) ? page : -1;
}

int32_t SAVgetPageOffset(int32_t pageId, int32_t* flags) {
    const int32_t page = SAVpageIndex(pageId);
    if (page < 0) return -1;
    if (flags) *flags = gSave.pageTable.flags[size_t(page)];
    return gSave.pageTable.offsets[size_t(page)];
}

bool SAVisPageStartAt(const ScriptSlot& s, int32_t ip, int32_t page) {
    if (ip < 0) return false;
    // The command stands one or two tokens after ip, depending on its argument count. Comparing
    // the start with ip rejects a one-argument statement that begins at ip + 1.
    for (const size_t args : {size_t(1), size_t(2)}) {
        const auto st = pageStatement(s.image.tokens, size_t(ip) + args);
        if (st && st->at == size_t(ip) && st->page == page) return true;
    }
    return false;
}

int32_t SAVnearestPageStart(const ScriptSlot& s, int32_t page, int32_t nearIp) {
    const auto& t = s.image.tokens;
    int64_t best = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto st = pageStatement(t, i);
        if (!st || st->page != page) continue;
        const int64_t at = int64_t(st->at);
        // The strict comparison keeps the earlier start on a tie: starts at 10 and 20 with nearIp
        // 15 give 10.
        if (best < 0 || std::abs(at - nearIp) < std::abs(best - nearIp)) best = at;
    }
    return int32_t(best);
}

void SAVbindPageTableCommands() { SCRbindHandler("IPageInit", CmdIPageInit); }
