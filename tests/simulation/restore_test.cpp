// Loading a page snapshot: a save taken at a page start comes back as the same snapshot, and
// a snapshot the restore refuses leaves the game as it was.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "common/le.h"
#include "common/path.h"
#include "compositor/ext_prm.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/graphics_commands.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "save/info_files.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/quick_ring.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/saved_places.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "save/snapshot_restore.h"
#include "save/snapshot_services.h"
#include "scene_fixture.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/flow.h"
#include "script/slots.h"
#include "simulation/evt_queue.h"
#include "save/music_info.h"
#include "sound/dsl.h"
#include "sound/music.h"
#include "sound/sound_manager.h"
#include "sound/stream_manager.h"
#include "sound/sound_state.h"
#include "text/msg_state.h"
#include "text/palettes.h"
#include "text/text_snapshot.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

void putWord(SaveSnapshot& s, size_t at, int32_t v) { gsx::writeLE32(&s.bytes[at], uint32_t(v)); }

class Restore : public SceneVm {
protected:
    void SetUp() override {
        SceneVm::SetUp();
        for (int32_t n = 0; n < 1000; ++n) DXGLfreeSurf(n);
        std::memset(gGraphics.surfNameTable, 0, sizeof gGraphics.surfNameTable);
        std::filesystem::create_directories(game / "Graph");
        testkit::writeFile(game / "Graph" / "bg.bmp", testpics::bmp24(800, 600, 0x40));
        testkit::writeFile(game / "Graph" / "base.bmp", testpics::bmp24(64, 48, 0x10));
        testkit::writeFile(game / "Graph" / "part.bmp", testpics::bmp24(16, 12, 0xC0));
        testkit::writeFile(game / "Graph" / "mask.bmp", testpics::bmp24(16, 12, 0x80));
        const char* names[] = {"Graph\\bg.bmp", "Graph\\base.bmp", "Graph\\part.bmp", "Graph\\mask.bmp"};
        for (size_t i = 0; i < 4; ++i) {
            gSave.iFileKeys[i] = int32_t(i + 1);
            std::strcpy(gSave.iFileNames[i].data(), names[i]);
        }
    }
    void TearDown() override {
        for (int32_t n = 0; n < 1000; ++n) DXGLfreeSurf(n);
        SceneVm::TearDown();
    }

    // The main module's instruction at a label, as a byte offset.
    int32_t labelOffset(const char* label) {
        const int32_t slot = SCRcharAt(kMainTask)->moduleSlot;
        return SCRfindLabel(slot, label, false) * int32_t(sizeof(ScrToken));
    }
    // What IPageStart does for the snapshot, at a label ("page" unless told).
    void pageStart(const char* label = "page") {
        gSave.pageStartOffset = labelOffset(label);
        SAVtakeSnapshot(0);
    }
    uint32_t pixel(int32_t n, int32_t x, int32_t y) {
        const SurfRec* r = DXGLsurf(n);
        if (!r || x >= r->width || y >= r->height) return 0xDEADBEEF;
        uint32_t v;
        std::memcpy(&v, r->memory.get() + size_t(y) * size_t(r->pitch) + size_t(x) * 4, 4);
        return v;
    }

    const std::string kBuild =
        "ISurfSet 5\nISurfSet 7\nISurfSet 6\nIChrSet 20\nIChrSet 21\nIChrSet 22\n"
        "LoadPic 5, \"bg.bmp\"\nLoadPic 7, \"base.bmp\"\n"
        "LoadPicAddA 5, 7, 10, 20, \"part.bmp\", \"mask.bmp\"\n"
        "SMake 6, 40, 30, 0\nLoadPicAdd 6, 2, 3, \"part.bmp\"\n"
        "CMake 20, 5, 0, 0, 100, 50, 10, 20, 0, 3\nCAnime 20, \"spin\"\n"
        "CMake 21, 6, 0, 0, 40, 30, 1, 2, 0, 4\n"
        "@100 = 7\n@1999 = 9\nScrSnap 0, 5\n"
        ":page\n@101 = @101 + 1\nWait 1\nJump \"page\"\n"
        ":spin\n@200 = @200 + 1\nWait 1\nJump \"spin\"\n";
};

}  // namespace

TEST_F(Restore, ASavedPageComesBackAsTheSameSnapshot) {
    script(kBuild);
    ASSERT_EQ(frames(1), 1);
    CharRec* c21 = SCRcharAt(21);
    ASSERT_NE(c21, nullptr);
    c21->extMode = 3;
    c21->extBlock = BLTallocExtPrm(21);
    BLTextPrm(c21->extBlock)->p[4] = 1234;
    gSound.music.fileKey = 0;
    gScript.callDepth[kMainCallSlot] = 1;
    std::strcpy(gScript.callStacks[kMainCallSlot][0].moduleName, name.c_str());
    gScript.callStacks[kMainCallSlot][0].returnOffset = labelOffset("spin");
    gText.windows[3].penX = 77;
    gSave.history.ids[0] = 5;
    gSave.histCount = 1;
    pageStart();
    ASSERT_EQ(gSave.snapshotValid, 1);
    const auto taken = std::make_unique<SaveSnapshot>(gSave.snapshot);
    const uint32_t masked = pixel(5, 12, 22);
    ASSERT_EQ(SAVwriteSlot(3), 1);

    // Change everything.
    ASSERT_EQ(frames(3), 3);
    for (int32_t n = 0; n < 1000; ++n) DXGLfreeSurf(n);
    ASSERT_EQ(DXGLcreateSurf(5, 8, 8, 0), 1);
    SCRcharFree(20);
    SCRcharAlloc(30)->x = 5;
    SCRsetVar(100, 0);
    SCRsetVar(1999, 0);
    gText.windows[3].penX = 0;
    gSave.histCount = 0;
    gScript.callDepth[kMainCallSlot] = 0;
    gGraphics.surfLayerCount.fill(0);
    gSave.quickRing.count = 2;

    gScript.requests = 3 | kRequestSlotLoad;
    ASSERT_EQ(SAVperformLoad(), 1);
    EXPECT_EQ(gScript.requests & kRequestSlotLoad, 0u);
    EXPECT_EQ(gSave.quickRing.count, 0);  // a slot load empties the ring
    CharRec* m = SCRcharAt(kMainTask);
    EXPECT_EQ((m->pc - 1) * 8, labelOffset("page"));
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 1);
    EXPECT_EQ(SCRcharAt(30), nullptr);
    ASSERT_NE(SCRcharAt(20), nullptr);
    EXPECT_GT(SCRcharAt(20)->pc, 0);
    EXPECT_GE(SCRtaskIndex(20), 0);
    ASSERT_NE(SCRcharAt(21), nullptr);
    const ExtPrmBlock* b = BLTextPrm(SCRcharAt(21)->extBlock);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->owner, 21);
    EXPECT_EQ(b->p[4], 1234);
    EXPECT_EQ(SCRgetVar(100), 7);
    EXPECT_EQ(pixel(5, 12, 22), masked);  // the mask source, listed later, was built first
    EXPECT_EQ(DXGLsurf(6)->width, 40);
    for (uint8_t v : gGraphics.thumbB) ASSERT_EQ(v, 0);

    // The main task's IPageStart runs first in this task step: the same snapshot, except that
    // every restored character is marked changed, so the next draw redraws it.
    gSave.histCount = 1;  // what IPageStart adds back
    pageStart();
    for (size_t i = 0; i < snap::kSize; ++i) {
        const size_t entry = (i - snap::kChars) / snap::kCharEntry, field = (i - snap::kChars) % snap::kCharEntry;
        if (i >= snap::kChars && entry < 2 && field >= offsetof(CharRec, changed) &&
            field < offsetof(CharRec, changed) + 4) {
            if (field == offsetof(CharRec, changed)) {
                EXPECT_EQ(gSave.snapshot.bytes[i], 1) << "entry " << entry;
            }
            continue;
        }
        ASSERT_EQ(gSave.snapshot.bytes[i], taken->bytes[i]) << "offset " << i;
    }
}

TEST_F(Restore, ARefusedSnapshotChangesNothing) {
    script(kBuild);
    ASSERT_EQ(frames(1), 1);
    pageStart();
    const auto good = std::make_unique<SaveSnapshot>(gSave.snapshot);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"layer count 5", snap::kSurfCounts, 5},
        {"history count 6001", snap::kHistCount, 6001},
        {"hide count 33", snap::kHideCount, 33},
        {"menu count 17", snap::kMenuCount, 17},
        {"a stack 33 deep", snap::kStackDepths + 4 * 7, 33},
        {"main stack empty", snap::kStackDepths + 4 * 50, 0},
        {"page offset outside the module", snap::kCallStacks + 36 * (50 * 32) + 32, 1 << 20},
        {"page offset inside an instruction", snap::kCallStacks + 36 * (50 * 32) + 32, 4},
        {"a page that no script starts", snap::kPageId, 9},
        {"event queue count 17", snap::kEvtCounts, 17},
        {"event map count 65", snap::kEvtMapCount, 65},
        {"character pc outside", snap::kChars + offsetof(CharRec, pc), 1 << 24},
        {"character text window 32", snap::kChars + offsetof(CharRec, textWindow), 32},
        {"character visibility depth 4", snap::kChars + offsetof(CharRec, visDepth), 4},
        {"character effect past the table", snap::kChars + offsetof(CharRec, extMode), 0x7FFFFFFF},
        {"character stack slot past the tasks", snap::kChars + snap::kCharStackSlot, 51},
        {"character stack slot negative", snap::kChars + snap::kCharStackSlot, -1},
    };
    for (const Case& k : cases) {
        auto s = std::make_unique<SaveSnapshot>(*good);
        putWord(*s, k.at, k.value);
        SCRsetVar(100, 55);
        EXPECT_NE(SAVcheckSnapshot(*s), nullptr) << k.what;
        EXPECT_EQ(SAVrestoreSnapshot(*s), 0) << k.what;
        EXPECT_EQ(SCRgetVar(100), 55) << k.what;
        EXPECT_NE(SCRcharAt(20), nullptr) << k.what;
        EXPECT_NE(DXGLsurf(5), nullptr) << k.what;
    }
    // Unsafe names.
    auto s = std::make_unique<SaveSnapshot>(*good);
    std::strcpy(reinterpret_cast<char*>(&s->bytes[snap::kCursorPath]), "..\\..\\etc");
    EXPECT_NE(SAVcheckSnapshot(*s), nullptr);
    s = std::make_unique<SaveSnapshot>(*good);
    std::strcpy(reinterpret_cast<char*>(&s->bytes[snap::kCallStacks + 36 * (50 * 32)]), "missing.gks");
    EXPECT_NE(SAVcheckSnapshot(*s), nullptr);
    std::memset(&s->bytes[snap::kCallStacks + 36 * (50 * 32)], 'a', 32);
    EXPECT_NE(SAVcheckSnapshot(*s), nullptr);
    EXPECT_EQ(SAVcheckSnapshot(*good), nullptr);
    // Surface numbers index nothing in a restore: any the commands take loads.
    for (const int32_t surface : {5000, -2}) {
        s = std::make_unique<SaveSnapshot>(*good);
        putWord(*s, snap::kChars + offsetof(CharRec, sourceSurface), surface);
        putWord(*s, snap::kChars + offsetof(CharRec, targetSurface), surface);
        EXPECT_EQ(SAVrestoreSnapshot(*s), 1) << surface;
        ASSERT_NE(SCRcharAt(20), nullptr);
        EXPECT_EQ(SCRcharAt(20)->sourceSurface, surface);
        EXPECT_EQ(SCRcharAt(20)->targetSurface, surface);
    }
}

TEST_F(Restore, EdgeCases) {
    script(kBuild + ":other\nIPageStart 2\nWait 1\nJump \"other\"\n:p7\nIPageStart 7\nJump \"p7\"\n");
    ASSERT_EQ(frames(1), 1);
    // Page 4 continues page 3, which continues page 2: a load resumes at page 2.
    const int32_t page = labelOffset("page"), other = labelOffset("other");
    gSave.iFileKeys[4] = 5;  // the module's info-file key: its pages are its own
    std::strcpy(gSave.iFileNames[4].data(), name.c_str());
    gSave.pageTable.scriptKeys[2] = gSave.pageTable.scriptKeys[3] = gSave.pageTable.scriptKeys[4] = 5;
    gSave.pageTable.offsets[2] = other;
    gSave.pageTable.offsets[3] = page;
    gSave.pageTable.flags[3] = 0x1;
    gSave.pageTable.offsets[4] = page;
    gSave.pageTable.flags[4] = 0x1 | 0x20000;
    gPageId = (1 << 28) | 4;
    gSave.histCount = 3;
    gGraphics.thumbB.fill(9);
    SNDstopMusic(0);
    pageStart();
    auto s = std::make_unique<SaveSnapshot>(gSave.snapshot);
    SCRsetVar(100, 0);
    gSave.iSSurfSet[40] = 6 + 1;  // a keep list with a free entry in the middle
    ASSERT_EQ(DXGLcreateSurf(9, 4, 4, 0), 1);
    gSave.iSSurfSet[41] = 9 + 1;
    gSound.music.fileKey = 7;  // music of the page left behind
    std::strcpy(gSound.music.path, "Sound\\x.mid");
    ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
    EXPECT_EQ((SCRcharAt(kMainTask)->pc - 1) * 8, other);
    EXPECT_EQ(gPageId, (1 << 28) | 2);
    EXPECT_EQ(gSave.histCount, 3);       // page 4 stays out of the history: its entry stays
    EXPECT_NE(DXGLsurf(9), nullptr);     // kept
    EXPECT_EQ(DXGLsurf(6)->width, 40);   // kept and rebuilt
    EXPECT_EQ(gSound.music.fileKey, 0);  // no music key: it stops and none plays
    EXPECT_EQ(gSound.music.path[0], 0);
    for (uint8_t v : gGraphics.thumbB) ASSERT_EQ(v, 0);

    // A call after the load: its label runs first and returns to the resume point.
    gPageId = -1;
    gSave.histCount = 3;
    pageStart();
    s = std::make_unique<SaveSnapshot>(gSave.snapshot);
    gSave.loadCallScript = name;  // already ends in .gks: no second one
    gSave.loadCallLabel = "other";
    ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
    EXPECT_EQ(gSave.histCount, 3);  // no current page: nothing removed
    CharRec* m = SCRcharAt(kMainTask);
    EXPECT_EQ((m->pc - 1) * 8, other);
    ASSERT_EQ(gScript.callDepth[kMainCallSlot], 1);
    EXPECT_EQ(gScript.callStacks[kMainCallSlot][0].returnOffset, page);
    EXPECT_TRUE(gSave.loadCallLabel.empty() && gSave.loadCallScript.empty());
    // A label not found: the main task stays at the resume point, nothing pushed.
    gSave.loadCallScript = name.substr(0, name.size() - 4);
    gSave.loadCallLabel = "nowhere";
    ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
    EXPECT_EQ((m->pc - 1) * 8, page);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    // A page the table does not place in this module resumes where its IPageStart stood.
    gPageId = 7;
    pageStart("p7");
    s = std::make_unique<SaveSnapshot>(gSave.snapshot);
    ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
    EXPECT_EQ((m->pc - 1) * 8, labelOffset("p7"));
    EXPECT_EQ(gPageId, 7);
}

TEST_F(Restore, TheSavedMusicPlaysAgain) {
    ASSERT_EQ(DSLcreate(hh->display.get(), 0x800), 1);
    ASSERT_EQ(DSLstreamInit(), 1);
    SNDresetState();
    std::string wav(44 + 4000, '\0');
    auto* p = reinterpret_cast<uint8_t*>(wav.data());
    std::memcpy(p, "RIFF", 4);
    gsx::writeLE32(p + 4, 36 + 4000);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    gsx::writeLE32(p + 16, 16);
    gsx::writeLE16(p + 20, 1);
    gsx::writeLE16(p + 22, 1);
    gsx::writeLE32(p + 24, 22050);
    gsx::writeLE32(p + 28, 44100);
    gsx::writeLE16(p + 32, 2);
    gsx::writeLE16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    gsx::writeLE32(p + 40, 4000);
    std::filesystem::create_directories(game / "Sound");
    testkit::writeFile(game / "Sound" / "bgm.wav", wav);
    gSave.iFileKeys[9] = 10;
    std::strcpy(gSave.iFileNames[9].data(), "Sound\\bgm");
    script("MPlay 3, \"bgm\", 0, 0, 90, 80\n" + kBuild);
    ASSERT_EQ(frames(1), 1);
    ASSERT_EQ(gSound.music.fileKey, 10);
    const std::string path = gSound.music.path;
    const int32_t format = gSound.music.format;
    pageStart();
    auto s = std::make_unique<SaveSnapshot>(gSave.snapshot);
    SNDstopMusic(0);
    SAVclearMusicInfo();
    std::memset(gSound.music.path, 0, sizeof gSound.music.path);
    ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
    EXPECT_EQ(gSound.music.fileKey, 10);
    EXPECT_EQ(gSound.music.path, path);
    EXPECT_EQ(gSound.music.format, format);
    EXPECT_EQ(gSound.music.params[3], 90);
    // The save keeps the entry's name: a running game that registered another file under the
    // key, or nothing, still gets the saved music, and its record, for the next save. A save
    // without the name (or with a name no game could register) plays the key's entry.
    testkit::writeFile(game / "Sound" / "other.wav", wav);
    struct Case {
        const char* what;
        const char* entry;  // the running game's entry of key 10; none when empty
        const char* saved;  // the name in the save; nullptr: as written
        const char* plays;  // the music's path, without its extension; empty: none
    } cases[] = {
        {"the same entry", "Sound\\bgm", nullptr, "Sound\\bgm"},
        {"another entry under the key", "Sound\\other", nullptr, "Sound\\bgm"},
        {"no entry", "", nullptr, "Sound\\bgm"},
        {"a save without the name", "Sound\\other", "", "Sound\\other"},
        {"a save without the name, no entry", "", "", ""},
        {"a name leaving the game", "Sound\\other", "..\\..\\bgm", "Sound\\other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveSnapshot saved = *s;
        if (c.saved) {
            // A save written before the name was kept holds zeros there, the key included.
            std::fill_n(&saved.bytes[c.saved[0] ? snap::kMusicEntryName : snap::kMusicEntryKey],
                        c.saved[0] ? 32 : snap::kMusicEntryBytes, uint8_t(0));
            std::memcpy(&saved.bytes[snap::kMusicEntryName], c.saved, std::strlen(c.saved));
        }
        gSave.iFileKeys[9] = c.entry[0] ? 10 : 0;
        std::strcpy(gSave.iFileNames[9].data(), c.entry);
        SNDstopMusic(0);
        ASSERT_EQ(SAVrestoreSnapshot(saved), 1);
        EXPECT_EQ(std::string(gsx::withoutExtension(gSound.music.path)), c.plays);
        EXPECT_EQ(gSound.music.fileKey, c.plays[0] ? 10 : 0);
        EXPECT_EQ(gSound.music.params[3], c.plays[0] ? 90 : 0);
        pageStart();
        EXPECT_EQ(gsx::readLE32s(&gSave.snapshot.bytes[snap::kMusicKey]), c.plays[0] ? 10 : 0) << "the next save";
        // The thumbnail display is cleared, whatever the save keeps after it.
        EXPECT_TRUE(std::all_of(gGraphics.thumbB.begin(), gGraphics.thumbB.end(), [](uint8_t b) { return b == 0; }));
    }
    SNDresetState();
    DSLstreamExit();
    DSLrelease();
}

// A load taken while a remembered option's text was being written (its choice colours
// current) brings the saved page back in the normal colours.
TEST_F(Restore, ALoadInTheMiddleOfAnOptionsTextLeavesNoChoiceColour) {
    script(kBuild);
    ASSERT_EQ(frames(1), 1);
    pageStart();
    const auto s = std::make_unique<SaveSnapshot>(gSave.snapshot);
    for (int32_t palette : {1, 2}) {
        gText.curPalette = palette;  // as ISelStart leaves it until ISelEnd
        ASSERT_EQ(SAVrestoreSnapshot(*s), 1);
        EXPECT_EQ(gText.curPalette, 0) << palette;
    }
}

// Two modules hold a page 7 and the page table gives it to the later one. A page-start frame
// that names the module whose IPageStart 7 stands at its offset resumes there; a frame that
// names a module with no page start at that offset (the module another task entered last)
// resumes where the table places the page.
TEST_F(Restore, ThePageStartFrameOrElseThePageTableGivesTheResumedModule) {
    std::string padding;
    for (int i = 0; i < 40; ++i) padding += "@3 = @3 + 1\n";
    testkit::writeFile(game / "later.gks", ":x\n@1 = 1\nIPageStart 7\n:idle\nWait 1\nJump \"idle\"\n");
    testkit::writeFile(game / "other.gks", ":x\n" + padding + "Wait 1\n");
    script("@2 = 1\n@2 = 2\n:page\nIPageStart 7\n:spin\nWait 1\nJump \"spin\"\n");
    ASSERT_EQ(frames(1), 1);
    gSave.iFileKeys[4] = 5;
    std::strcpy(gSave.iFileNames[4].data(), name.c_str());
    gSave.iFileKeys[5] = 6;
    std::strcpy(gSave.iFileNames[5].data(), "later.gks");
    SAVbuildPageTable();
    ASSERT_EQ(gSave.pageTable.scriptKeys[7], 6);
    gPageId = 7;
    const size_t frameAt = snap::kCallStacks + snap::kCallFrame * (size_t(kMainCallSlot) * kCallFrames);
    struct Case {
        const char* framed;
        const char* resumed;
    };
    const Case cases[] = {{"", ""}, {"other.gks", "later.gks"}};
    for (const Case& k : cases) {
        // The capture names the module of the running slot, as it stands when the page starts.
        const int32_t running = gScript.curModuleSlot;
        if (*k.framed) {
            gScript.curModuleSlot = SCRloadScript(-1, k.framed);
            ASSERT_NE(SCRslot(gScript.curModuleSlot), nullptr);
        }
        pageStart();
        gScript.curModuleSlot = running;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&gSave.snapshot.bytes[frameAt])),
                  *k.framed ? k.framed : name);
        auto s = std::make_unique<SaveSnapshot>(gSave.snapshot);
        ASSERT_EQ(SAVrestoreSnapshot(*s), 1) << k.framed;
        const CharRec* m = SCRcharAt(kMainTask);
        const ScriptSlot* slot = SCRslot(m->moduleSlot);
        ASSERT_NE(slot, nullptr) << k.framed;
        const std::string expected = *k.framed ? k.resumed : name;
        EXPECT_EQ(slot->path, expected) << k.framed;
        EXPECT_TRUE(SAVisPageStartAt(*slot, m->pc - 1, 7)) << k.framed;
        EXPECT_EQ(gScript.curModuleName, expected) << k.framed;
    }
}

// A statement of a module edited since the save is found again only where the alignment of
// the statements as saved with the statements as they are keeps it: strings read as they are
// written, so one that reads otherwise, even only in case or after its first word, is no
// longer that statement.
TEST_F(Restore, AStatementIsPlacedOnlyWhereItsStringsReadTheSame) {
    // The module of `line` after ":here\n@1 = 1\n", and where that line's statement starts.
    const auto load = [&](const std::string& line, int32_t& ip) -> const ScriptSlot* {
        script(":here\n@1 = 1\n" + line + "\n@2 = 2\n");
        const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
        ip = -1;
        if (!s) return nullptr;
        const auto& t = s->image.tokens;
        for (int32_t i = SCRfindLabel(SCRloadScript(-1, name), "here", false); size_t(i) < t.size() && ip < 0; ++i)
            if (t[size_t(i)].kind == kTokCommand && t[size_t(i)].code == gScrSpecialIds[kSpStatementEnd]) ip = i + 1;
        return s;
    };
    int32_t savedIp = -1;
    const ScriptSlot* saved = load("DebugS \"bg01.png here\"", savedIp);
    ASSERT_NE(saved, nullptr);
    ASSERT_GT(savedIp, 0);
    const std::shared_ptr<const PlaceRecord> was = SAVrecordOfSlot(*saved);
    const struct {
        const char* line;
        bool found;
    } cases[] = {
        {"DebugS \"bg01.png here\"", true},   {"DebugS \"bg01.bmp here\"", false}, {"DebugS \"BG01.png here\"", false},
        {"DebugS \"bg01.png there\"", false}, {"DebugS \"bg01\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t ip = -1;
        const ScriptSlot* now = load(c.line, ip);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(SAVmapOffset(*was, *now, savedIp * 8), c.found ? ip * 8 : -1);
    }
}

// The snapshot keeps the image each task and frame lies in, in its spare frames. A save
// damaged there cannot tell an edited module from the one it was made with, so it is refused;
// one that keeps no places at all, as the original program writes it, loads at its offsets;
// and a task never resumes inside a statement, whatever the save says.
TEST_F(Restore, ASaveWithItsPlacesDamagedIsRefusedAndNoTaskResumesInsideAStatement) {
    script(kBuild);
    ASSERT_EQ(frames(1), 1);
    pageStart();
    const auto good = std::make_unique<SaveSnapshot>(gSave.snapshot);
    const std::vector<SavedPlace> places = SAVreadPlaces(*good);
    const auto task =
        std::find_if(places.begin(), places.end(), [](const SavedPlace& p) { return p.owner == kPlaceCharOwner; });
    ASSERT_NE(task, places.end());
    EXPECT_EQ(task->kind, kPlaceAligned128);
    const int32_t pc = gsx::readLE32s(&good->bytes[snap::kChars + offsetof(CharRec, pc)]);
    EXPECT_EQ(task->offset, pc);
    EXPECT_EQ(SAVplaceImage(*task), SAVimageOfSlot(*SCRslot(SCRcharAt(20)->moduleSlot)));
    ASSERT_EQ(SAVrestoreSnapshot(*good), 1);
    EXPECT_EQ(SCRcharAt(20)->pc, pc / 8 + 1);
    // Damaged: no places, and the load refused.
    auto damaged = std::make_unique<SaveSnapshot>(*good);
    damaged->bytes[snap::kCallStacks + 16 + sizeof(SavedPlace)] ^= 1;
    EXPECT_TRUE(SAVreadPlaces(*damaged).empty());
    const char* damagedWhy = SAVcheckSnapshot(*damaged);
    ASSERT_NE(damagedWhy, nullptr);
    EXPECT_NE(std::string(damagedWhy).find("keeps no record of its places"), std::string::npos) << damagedWhy;
    EXPECT_EQ(SAVrestoreSnapshot(*damaged), 0);
    // Gone, as the original program writes it: the saved offsets.
    auto gone = std::make_unique<SaveSnapshot>(*good);
    std::memset(&gone->bytes[snap::kCallStacks], 0, 36 * 32);
    EXPECT_EQ(SAVplacesBlock(*gone), PlacesBlock::None);
    ASSERT_EQ(SAVrestoreSnapshot(*gone), 1);
    EXPECT_EQ(SCRcharAt(20)->pc, pc / 8 + 1);
    // Inside a statement: the token before is an operand.
    const int32_t inside = labelOffset("spin") + 8;
    auto moved = std::make_unique<SaveSnapshot>(*good);
    putWord(*moved, snap::kChars + offsetof(CharRec, pc), inside);
    SAVwritePlaces(*moved);
    const char* why = SAVcheckSnapshot(*moved);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("the task of character 20 at offset " + std::to_string(inside) + " of " + name +
                                    ", which is not the start of a statement"),
              std::string::npos)
        << why;
}
