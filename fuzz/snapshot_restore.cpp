// A page snapshot from outside, restored into a fresh engine and run for two frames: the
// input is a list of (offset, word) changes to a snapshot that restores cleanly, so the
// fuzzer reaches every step of the restore, and the resumed page's IPageStart and IPageEnd
// run over the restored history, page id and variables. One of its characters runs in a
// module edited since the snapshot was taken, whose statements as they were lie in a place
// record beside the saves, so every load aligns them with the module as it is. Whatever the
// words say, the load is refused whole or the game runs on inside its tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "common/le.h"
#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "engine/hooks.h"
#include "engine/window.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "save/info_files.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/place_records.h"
#include "save/save_room.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/saved_places.h"
#include "save/snapshot.h"
#include "save/snapshot_restore.h"
#include "save/snapshot_services.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "simulation/evt_queue.h"
#include "simulation/sim_state.h"
#include "text/msg_state.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

// A restored page's text reaches fontconfig, whose own caches live until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

void writeFile(const std::filesystem::path& p, const std::string& s) {
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return;
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

// A 24-bit BMP of w x h.
std::string bmp(int32_t w, int32_t h) {
    const int32_t row = (3 * w + 3) / 4 * 4;
    std::string f(size_t(54 + row * h), '\x5A');
    auto put = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put(2, uint32_t(f.size())), put(10, 54), put(14, 40), put(18, uint32_t(w)), put(22, uint32_t(h));
    put(26, 1 | (24 << 16)), put(30, 0);
    return f;
}

// The module a character runs in, as the snapshot was taken with it and as it is now.
const std::string kTaskModuleAsSaved = ":q\n@3 = 1\n:qloop\n@4 = @4 + 1\nWait 1\nJump \"qloop\"\n";
const std::string kTaskModuleNow = ":q\n@3 = 2\n@5 = 5\n:qloop\n@4 = @4 + 1\n@6 = 6\nWait 1\nJump \"qloop\"\n";
std::filesystem::path gDir;

void setUp() {
    const auto dir = std::filesystem::temp_directory_path() / ("gsx-fuzz-restore-" + std::to_string(getpid()));
    gDir = dir;
    writeFile(dir / "q.gks", kTaskModuleAsSaved);
    writeFile(dir / "p.gks",
              ":start\n:page\nIPageStart 1, 0x01000002\nIPageEnd 0\n@1 = @1 + 1\nWait 1\nJump \"page\"\n"
              ":spin\n@2 = @2 + 1\nWait 1\nJump \"spin\"\n");
    writeFile(dir / "Graph" / "a.bmp", bmp(16, 8));
    writeFile(dir / "Graph" / "b.bmp", bmp(4, 4));
    host::install(host::makeHeadlessHost());
    SYSinitEnvironment(dir.string());
    ENGinstallHooks();
}

void freshEngine() {
    SCRresetHandlers();
    gPlatform.engineRunning = 1;
    gScript.vars.fill(0);
    SAVinit();
    DXGLresetRebuildLog();
    CHIPreset();
    ADBclearTables();
    SLGresetState();
    BLTresetState();
    TXTresetState();
    SCRvmInit();
    SCRloadMainScript("p.gks");
    const char* names[] = {"Graph\\a.bmp", "Graph\\b.bmp", "p.gks"};
    for (size_t i = 0; i < 3; ++i) {
        gSave.iFileKeys[i] = int32_t(i + 1);
        std::strcpy(gSave.iFileNames[i].data(), names[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        gSave.iSurfSet[i] = int32_t(10 + i + 1);
        gSave.iChrSet[i] = int32_t(20 + i + 1);
    }
    // Page 1 in the page table: the resumed page finds its history entries in this module,
    // a cut point, and hook class 1 (the hook label is not there).
    const int32_t slot = SCRcharAt(kMainTask)->moduleSlot;
    gSave.pageTable.scriptKeys[1] = 3;
    gSave.pageTable.offsets[1] = SCRfindLabel(slot, "page", false) * 8;
    gSave.pageTable.flags[1] = 0x01000002;
    gSave.pageHookScript = "p.gks";
    gSave.pageHookLabel = "nohook";
}

// A snapshot that restores: the page-start frame on the main stack, two listed surfaces
// with a base picture and a paste, one character running "spin".
void baseSnapshot(SaveSnapshot& s) {
    s.bytes.fill(0);
    auto put = [&s](size_t at, int32_t v) { gsx::writeLE32(&s.bytes[at], uint32_t(v)); };
    const int32_t slot = SCRcharAt(kMainTask)->moduleSlot;
    const size_t top = snap::kCallStacks + snap::kCallFrame * (size_t(kMainCallSlot) * kCallFrames);
    std::strcpy(reinterpret_cast<char*>(&s.bytes[top]), "p.gks");
    put(top + 32, SCRfindLabel(slot, "page", false) * 8);
    put(snap::kStackDepths + 4 * kMainCallSlot, 1);
    put(snap::kPageId, 1);
    put(snap::kHistIds, 1);  // the page's own visit, which the restore takes back out
    put(snap::kHistCount, 1);
    put(snap::kSurfCounts, 2);
    put(snap::kSurfKeys, 1);
    put(snap::kSurfLayers, 16), put(snap::kSurfLayers + 4, 8);
    put(snap::kSurfKeys + 4, 2);
    put(snap::kSurfLayers + 24, 3 | (4 << 16)), put(snap::kSurfLayers + 28, 2 | (4 << 16));
    for (size_t c = 0; c < 4; ++c) put(snap::kChars + snap::kCharEntry * c + offsetof(CharRec, sourceSurface), -1);
    const size_t c0 = snap::kChars;
    put(c0 + offsetof(CharRec, targetSurface), 1001);
    put(c0 + offsetof(CharRec, sourceSurface), 10);
    std::strcpy(reinterpret_cast<char*>(&s.bytes[c0 + offsetof(CharRec, moduleName)]), "p.gks");
    put(c0 + offsetof(CharRec, pc), SCRfindLabel(slot, "spin", false) * 8);
    put(c0 + offsetof(CharRec, extBlock), 1);
    // The second character waits in q.gks.
    const size_t c1 = c0 + snap::kCharEntry;
    const int32_t q = SCRloadScript(-1, "q.gks");
    put(c1 + offsetof(CharRec, targetSurface), 1001);
    put(c1 + offsetof(CharRec, sourceSurface), 11);
    std::strcpy(reinterpret_cast<char*>(&s.bytes[c1 + offsetof(CharRec, moduleName)]), "q.gks");
    // At its Wait: the statement after the first one of its loop.
    int32_t at = SCRfindLabel(q, "qloop", false);
    if (const ScriptSlot* m = SCRslot(q))
        while (at >= 0 && at < m->tokenCount() && m->image.tokens[size_t(at)].code != gScrSpecialIds[kSpStatementEnd])
            ++at;
    put(c1 + offsetof(CharRec, pc), (at + 1) * 8);
    put(snap::kThumbSource, 10);
    SAVwritePlaces(s);
}

// The snapshot every input changes, taken once with q.gks as it was; its place record goes
// beside the saves, and q.gks is then edited.
const SaveSnapshot& savedSnapshot() {
    static std::unique_ptr<SaveSnapshot> saved;
    if (saved) return *saved;
    saved = std::make_unique<SaveSnapshot>();
    baseSnapshot(*saved);
    SAVkeepRecords(*saved, nullptr);
    SCRfreeSlot(SCRfindLoadedScript(-1, "q.gks"));
    writeFile(gDir / "q.gks", kTaskModuleNow);
    return *saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    freshEngine();
    auto s = std::make_unique<SaveSnapshot>(savedSnapshot());
    // Seven bytes a change: a 24-bit word index and the word.
    for (size_t at = 0; at + 7 <= size; at += 7) {
        const uint32_t index = (uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16) %
                               uint32_t(snap::kSize / 4);
        std::memcpy(&s->bytes[size_t(index) * 4], data + at + 3, 4);
    }
    if (SAVrestoreSnapshot(*s)) {
        for (int frame = 0; frame < 2 && gPlatform.engineRunning; ++frame)
            if (SCRrunTasks()) break;
        SAVtakeSnapshot(0);
    }
    for (int32_t n = 0; n < 1000; ++n) DXGLfreeSurf(n);
    SCRvmExit();
    gPlatform.engineRunning = 0;
    return 0;
}
