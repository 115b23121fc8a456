// The page snapshot's layout: sentinels put into every live record land at the record's
// offsets, and the page flags decide which regions a page start refreshes.
#include <cstring>

#include "common/le.h"
#include "compositor/ext_prm.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/page_state.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/snapshot.h"
#include "save/snapshot_services.h"
#include "scene_fixture.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "simulation/evt_queue.h"
#include "simulation/sim_state.h"
#include "sound/music.h"
#include "sound/sound_state.h"
#include "text/msg_state.h"
#include "text/text_snapshot.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Reads a signed little-endian word at a byte offset, so the checks do not depend on the host's
// alignment or byte order.
int32_t word(size_t at) { return gsx::readLE32s(&gSave.snapshot.bytes[at]); }

class Snapshot : public SceneVm {
protected:
    // plantSentinels gives both fields nonzero values, so each test starts with them cleared.
    void SetUp() override {
        SceneVm::SetUp();
        gGraphics.draw.overlayHidden = 0;
        gPlatform.fastForward = 0;
    }
    void TearDown() override {
        // Frees the surface while the graphics state is still up. Tests that never made surface 12
        // come through here too.
        DXGLfreeSurf(12);
        gPlatform.fastForward = 0;
        SceneVm::TearDown();
    }

    // One sentinel in each live record the snapshot mirrors.
    void plantSentinels() {
        // Made before it is listed, so the log keeps the planted layers.
        ASSERT_EQ(DXGLcreateSurf(12, 800, 600, 0), 1);
        // Red, green and blue differ, so the thumbnail check can tell the byte order: 0x30 must
        // come first.
        RECT all{0, 0, 800, 600};
        DXGLfillRect(12, &all, 0xFF102030);
        gGraphics.thumbSource = 12;
        // The planted values mostly differ from field to field, so a value stored in a neighbour's
        // place shows up. Arrays are marked at their first or last elements where possible, which
        // also checks the region's length.
        gSound.music.fileKey = 0x101;
        gSound.music.kind = 4;
        for (int i = 0; i < 5; ++i) gSound.music.params[i] = 0x110 + i;
        // The lists hold a number plus one, since 0 marks a free entry. The layer tables below are
        // indexed by the list entry, here 2, with four layers each, and not by the surface number
        // 12.
        gSave.iSurfSet[2] = 12 + 1;
        gGraphics.surfLayerCount[2] = 2;
        gGraphics.surfLayerKeys[2 * 4 + 1] = 0x120;
        gGraphics.surfRebuildLog[2 * 4 + 1] = SurfLayerRec{0x10001, 0x20002, 0x121, 0x122, 0x123, 0x124};
        gSave.iChrSet[1] = 7 + 1;
        CharRec* c = SCRcharAlloc(7);
        c->x = 0x130;
        c->leader = 0x131;
        c->extBlock = BLTallocExtPrm(7);
        BLTextPrm(c->extBlock)->p[18] = 0x132;
        // A number without a live record must still give a well-formed empty entry with the id -1.
        gSave.iChrSet[2] = 9 + 1;  // listed, not created
        const int32_t chip = CHIPallocRec(0);
        gGraphics.chips[size_t(chip)].w[101] = 0x140;
        gSave.history.ids[0] = 0x150;
        gSave.history.ids[5999] = 0x151;
        // The choices are single bytes, so this marker has to stay below 0x100.
        gSave.history.choices[5999] = 0x52;
        gSave.histCount = 0x153;
        // Expected in two places: in its own word and as the return offset of the page-start
        // frame.
        gSave.pageStartOffset = 0x160;
        gText.pageKind = 0x161;
        gPageId = 0x162;
        gText.windows[0].id = 0x170;
        gText.windows[31].markOffsetY = 0x171;
        gText.msgHideList[31].mode = 0x180;
        gText.msgHideCount = 0x181;
        gText.msgHideRequest = 0x182;
        gText.msgShowRequest = 0x183;
        gMsgHidden = 0x184;
        gCursorHide = 0x185;
        gText.faceConv[1][5] = 0x190;
        gText.menus.menuSet.tables.chars[0] = 0x1A0;
        gText.menus.menuSet.tables.ids[31] = 0x1A1;
        gText.menus.menuSet.tables.partners[15] = 0x1A2;
        gText.menus.menuSet.tables.count = 0x1A3;
        gText.menus.menuSet.tables.states[31] = 0x1A4;
        gText.menus.menuSet.tables.rect[3] = 0x1A5;
        std::strcpy(gPlatform.cursorPath, "cur\\arrow.ani");
        gPlatform.cursorMode = 0x1B0;
        gPlatform.cursorShown = 0x1B1;
        gGraphics.draw.overlayHidden = 0x1B2;
        gPlatform.fastForward = 0x1B3;
        gScript.callStacks[0][31].returnOffset = 0x1C0;
        gScript.callDepth[0] = 0x1C1;
        // With two frames live, the snapshot puts its page-start frame at index 2 and stores a
        // depth of 3.
        gScript.callDepth[kMainCallSlot] = 2;
        std::strcpy(gScript.curModuleName, "page.gks");
        SCRsetVar(0, 0x1D0);
        SCRsetVar(1999, 0x1D1);
        // The first variable that is not saved. Its value would land at 152920, where the table
        // expects 0.
        SCRsetVar(2000, 0x1D2);
        gGraphics.autoDBSlots[19].current[4] = 0x1E0;
        gGraphics.autoDBLinks[19].index = 0x1E1;
        gGraphics.autoDBSteps[19].p[14] = 0x1E2;
        gGraphics.autoDBLinks[20].index = 0x1E3;  // past the saved links
        gSim.evtQueueCount[4] = 1;
        gSim.evtQueueEvent[4][0] = 0x1F;
        gSim.evtQueueCat[4][63] = 0x1F1;
        gSim.evtQueueDays[4][0] = 0x1F2;
        gSim.evtMapEntries[63].stepFrames = 0x1F3;
        gSim.evtMapCount = 0x1F4;
    }
};

}  // namespace

// The offsets are written out as numbers instead of taken from the layout constants, so a change
// to the layout fails here even when writer and reader agree with each other.
TEST_F(Snapshot, EveryRegionLandsAtItsOffset) {
    plantSentinels();
    SAVtakeSnapshot(0);
    EXPECT_EQ(gSave.snapshotValid, 1);
    struct Case {
        size_t at;
        int32_t value;
    };
    // An offset is the region's start plus index times record size. Layer records take 24 bytes:
    // entry 2, layer 1 lies at 1628 + 9 × 24 = 1844, and after 80 × 4 of them the characters begin
    // at 9308.
    const Case cases[] = {
        {0, 0x101},
        {4, 4},
        {8, 0x110},
        {24, 0x114},
        {28 + 2 * 4, 2},
        {348 + (2 * 4 + 1) * 4, 0x120},
        {1628 + (2 * 4 + 1) * 24, 0x10001},
        {1628 + (2 * 4 + 1) * 24 + 20, 0x124},
        {9308 + 12, -1},  // list entry 0 is free: an empty entry
        {9308 + 328 + 24, 0x130},
        {9308 + 328 + 244, 0x131},
        {9308 + 328 + 248, 7},  // the block's owner
        {9308 + 328 + 248 + 76, 0x132},
        {9308 + 2 * 328 + 12, -1},  // listed but not created
        {9308 + 2 * 328 + 24, 0},
        {35548, 1},
        {35548 + 4, 1},
        {35548 + 404, 0x140},
        {35956, 0x150},
        {35956 + 5999 * 4, 0x151},
        {65956, 0x153},
        {65960, 0x160},
        {65964, 0x161},
        {65968, 0x162},
        {65972, 0x170},
        {65972 + 31 * 596 + 592, 0x171},
        {85044 + 31 * 8 + 4, 0x180},
        {85300, 0x181},
        {85304, 0x182},
        {85308, 0x183},
        {85312, 0x184},
        {85316, 0x185},
        {85320 + 44, 0x190},
        {85368, 0x1A0},
        {85496 + 124, 0x1A1},
        {85624 + 60, 0x1A2},
        {85752, 0x1A3},
        {85756 + 124, 0x1A4},
        {85884 + 12, 0x1A5},
        {85932, 0x1B0},
        {85936, 0x1B1},
        {85956, 0x1B2},
        {85960, 0x1B3},
        {85964 + 31 * 36 + 32, 0x1C0},
        {85964 + (50 * 32 + 2) * 36 + 32, 0x160},  // the page-start frame on the main stack
        {144716, 0x1C1},
        {144716 + 50 * 4, 3},
        {144920, 0x1D0},
        {144920 + 1999 * 4, 0x1D1},
        {152920, 0},  // slot 0 stays empty
        {152920 + 19 * 140 + 128, 0x1E0},
        {155720 + 19 * 8 + 4, 0x1E1},
        {155880 + 19 * 68 + 64, 0x1E2},
        {155880 + 20 * 68, 0},  // the event queues follow
        {157240 + 4 * 64, 0x1F},
        {157560 + 16, 1},
        {157580 + (4 * 64 + 63) * 4, 0x1F1},
        {158860 + 4 * 64, 0x1F2},
        {159180 + 63 * 44 + 40, 0x1F3},
        {161996, 0x1F4},
        {162000, 12},
    };
    for (const Case& k : cases) EXPECT_EQ(word(k.at), k.value) << "offset " << k.at;
    EXPECT_EQ(gSave.snapshot.bytes[59956 + 5999], 0x52);
    EXPECT_STREQ(reinterpret_cast<const char*>(&gSave.snapshot.bytes[85900]), "cur\\arrow.ani");
    // A call frame is 36 bytes: 32 for the module name, then the return offset. The main stack is
    // slot 50, with 32 frames per slot.
    EXPECT_STREQ(reinterpret_cast<const char*>(&gSave.snapshot.bytes[85964 + (50 * 32 + 2) * 36]), "page.gks");
    // These sixteen bytes between the cursor words and the overlay flag mirror no live field and
    // stay zero.
    for (size_t i = 85940; i < 85956; ++i) EXPECT_EQ(gSave.snapshot.bytes[i], 0) << i;
    // The live main stack keeps its depth.
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 2);
    // The thumbnail: blue, green, red of the flat surface.
    const uint8_t bgr[3] = {0x30, 0x20, 0x10};
    // 100 × 75 pixels of three bytes make 22,500. ASSERT stops at the first wrong byte instead of
    // reporting thousands.
    for (size_t i = 0; i < 22500; ++i) ASSERT_EQ(gSave.snapshot.bytes[162004 + i], bgr[i % 3]) << i;
    // A second area of the same size follows the picture and stays zero.
    for (size_t i = 184504; i < 207004; ++i) ASSERT_EQ(gSave.snapshot.bytes[i], 0) << i;
}

TEST_F(Snapshot, PageFlagsChooseTheRegions) {
    plantSentinels();
    SAVtakeSnapshot(0);
    // A full copy, so the later steps can compare each byte and not just the fields changed below.
    const SaveSnapshot first = gSave.snapshot;
    gSave.history.ids[1] = 0x333;
    gSave.histCount = 2;
    SCRsetVar(5, 99);
    gPageId = 5;
    gSound.music.fileKey = 0x444;
    gGraphics.thumbSource = -1;
    // Excluded page: nothing at all changes.
    SAVtakeSnapshot(0x10000 | 0x1);
    EXPECT_EQ(std::memcmp(first.bytes.data(), gSave.snapshot.bytes.data(), snap::kSize), 0);
    // Continuation page: the history alone.
    SAVtakeSnapshot(0x1);
    for (size_t i = 0; i < snap::kSize; ++i) {
        // The range covers the ids, the choices and the count word at 65956.
        if (i >= 35956 && i < 65960) continue;  // the history
        ASSERT_EQ(gSave.snapshot.bytes[i], first.bytes[i]) << i;
    }
    EXPECT_EQ(word(35956 + 4), 0x333);
    EXPECT_EQ(word(65956), 2);
    // A full page start refreshes the rest.
    SAVtakeSnapshot(0x2);
    EXPECT_EQ(word(0), 0x444);
    // Variable 5 lies 5 × 4 = 20 bytes into the variable region.
    EXPECT_EQ(word(144920 + 20), 99);
    EXPECT_EQ(word(65968), 5);
}

// The page-start frame needs a free place on the main stack. Without one the whole snapshot is
// skipped, history included, and the earlier one stays usable.
TEST_F(Snapshot, AFullMainStackLeavesTheSnapshot) {
    plantSentinels();
    SAVtakeSnapshot(0);
    const SaveSnapshot first = gSave.snapshot;
    gScript.callDepth[kMainCallSlot] = kCallFrames;
    SCRsetVar(0, 1);
    gSave.histCount = 7;
    SAVtakeSnapshot(0);
    EXPECT_EQ(std::memcmp(first.bytes.data(), gSave.snapshot.bytes.data(), snap::kSize), 0);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], kCallFrames);
}

TEST_F(Snapshot, ThumbnailRefreshNeedsASnapshot) {
    EXPECT_EQ(SAVrefreshThumbnail(), 0);
    plantSentinels();
    SAVtakeSnapshot(0);
    SCRsetVar(160, 0);
    // The planted surface would write 0x30 here first, so a surviving 0xAB proves that the picture
    // was not drawn again.
    std::memset(&gSave.snapshot.bytes[snap::kThumb], 0xAB, 16);
    // The return value says that a snapshot exists, not that the thumbnail was redrawn.
    EXPECT_EQ(SAVrefreshThumbnail(), 1);
    EXPECT_EQ(gSave.snapshot.bytes[snap::kThumb], 0xAB);  // variable 160 at 0 keeps it
}

TEST_F(Snapshot, PictureNamesGiveMissingLayerKeys) {
    // For the name "BG01.fbx", entry 0 matches without regard to case or extension and gives the
    // key 0 + 1. The stem of entry 1 also starts the name, but it is a PNG; the stem of entry 2 is
    // longer than the name's.
    run("IFileSet 0, \"cg/bg01.bmp\"\nIFileSet 1, \"cg/bg0.png\"\nIFileSet 2, \"bg01x.fbx\"\n");
    gSave.iSurfSet[0] = 3 + 1;
    gGraphics.surfLayerCount[0] = 2;
    gGraphics.surfLayerKeys[0] = 0;
    gGraphics.surfRebuildLog[0] = SurfLayerRec{800, 600, 0, 0xFFFFFF, 0, 0};
    gGraphics.surfLayerKeys[1] = 0;
    gGraphics.surfRebuildLog[1] = SurfLayerRec{0, 5, 0, 0, 0, 0};
    // The name table goes by surface number, 3 here, with 16 characters for each layer's name.
    std::strcpy(gGraphics.surfNameTable[3], "BG01.fbx");
    std::strcpy(gGraphics.surfNameTable[3] + 16, "nothing.bmp");
    SAVtakeSnapshot(0);
    EXPECT_EQ(word(348), 1);  // the first BMP or FBX entry whose stem starts the name
    EXPECT_EQ(word(352), 0);  // no entry matches: the key stays
}

// Each thumbnail pixel covers 8 × 8 surface pixels. Because every such block has one colour, the
// pixel must match exactly, and any shift or mixing with a neighbour shows.
TEST_F(Snapshot, AThumbnailOfFlatBlocksHoldsEachBlocksColour) {
    ASSERT_EQ(DXGLcreateSurf(12, 800, 600, 0), 1);
    auto colour = [](int32_t bx, int32_t by) {
        // The products stay below 256 (at most 198, 222 and 127), so no channel spills into the
        // next. Block (10, 4) gives 0xFF140C0E.
        return 0xFF000000u | uint32_t(bx * 2) << 16 | uint32_t(by * 3) << 8 | uint32_t(bx ^ by);
    };
    for (int32_t by = 0; by < 75; ++by)
        for (int32_t bx = 0; bx < 100; ++bx) {
            RECT r{bx * 8, by * 8, bx * 8 + 8, by * 8 + 8};
            DXGLfillRect(12, &r, colour(bx, by));
        }
    gGraphics.thumbSource = 12;
    SAVtakeSnapshot(0);
    for (int32_t by = 0; by < 75; ++by)
        for (int32_t bx = 0; bx < 100; ++bx) {
            // Rows run from the top down with no padding: block (10, 4) starts 410 × 3 = 1,230
            // bytes in, holding 0E, 0C, 14.
            const uint8_t* px = &gSave.snapshot.bytes[162004 + size_t(by * 100 + bx) * 3];
            const uint32_t c = colour(bx, by);
            ASSERT_EQ(px[0], uint8_t(c)) << bx << "," << by;
            ASSERT_EQ(px[1], uint8_t(c >> 8)) << bx << "," << by;
            ASSERT_EQ(px[2], uint8_t(c >> 16)) << bx << "," << by;
        }
}
