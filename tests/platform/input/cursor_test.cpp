// Cursor files: the parser on made-up and broken files, the search for a cursor by name,
// the pointer choice, animation and the mouse commands, on the headless host.
#include <string>

#include "cursor_bytes.h"
#include "input_fixture.h"
#include "platform/input/cursor_file.h"
#include "platform/input/input_devices.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/platform_state.h"
#include "platform/shared_state.h"
#include "testkit/testkit.h"

namespace {

namespace cb = cursorbytes;

// The span points into bytes without copying them, so bytes must outlive the call. The CursorFile
// comes back on failure too, which lets a test check that a refused file left no frames behind.
CursorFile parse(const std::string& bytes, bool& ok, std::string& error) {
    CursorFile f;
    ok = INPparseCursorFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, f, error);
    return f;
}

// Joins the four bytes low byte first, so B, G, R, A in memory reads as 0xAARRGGBB. Rows are taken
// as top-down and packed, width * 4 bytes each; x and y are not checked against the image.
uint32_t pixel(const CursorImage& img, int x, int y) {
    const uint8_t* p = img.bgra.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

TEST(CursorFile, ThirtyTwoBitCursor) {
    bool ok;
    std::string error;
    // 0xFF0000FF is stored as the bytes FF 00 00 FF, which is opaque blue. An exchange of red and
    // blue in the parser would show up as 0xFFFF0000.
    const CursorFile f = parse(cb::cur32(32, 32, 5, 7, 0xFF0000FF), ok, error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.frames[0].width, 32);
    EXPECT_EQ(f.frames[0].height, 32);
    EXPECT_EQ(f.frames[0].hotX, 5);
    EXPECT_EQ(f.frames[0].hotY, 7);
    EXPECT_EQ(pixel(f.frames[0], 0, 0), 0xFF0000FFu);
    // A still cursor also gets a sequence, of one step, so it can be played like an animated one.
    EXPECT_EQ(f.sequence.size(), 1u);
}

// The three rows cover three mask and colour pairs: row 3 has mask 0 and colour 0, row 20 mask 1
// and colour 0, row 31 mask 1 and colour 1. The file holds its rows bottom-up, so a parser that
// failed to flip them would find row 31 opaque but row 3 transparent.
TEST(CursorFile, MonochromeCursorWithMask) {
    bool ok;
    std::string error;
    const CursorFile f = parse(cb::cur1(), ok, error);
    ASSERT_TRUE(ok) << error;
    const CursorImage& img = f.frames[0];
    EXPECT_EQ(pixel(img, 3, 3), 0xFF000000u);   // black
    EXPECT_EQ(pixel(img, 3, 20) >> 24, 0u);     // transparent
    EXPECT_EQ(pixel(img, 3, 31), 0xFF000000u);  // inverting, shown black
}

TEST(CursorFile, PngImageInsideAnIconDirectory) {
    bool ok;
    std::string error;
    // The directory gives 0, 0 where a cursor would have its hot spot; the expected 24 is 48 / 2.
    // The alpha of 0x80 has to come back with the colours as they were, neither multiplied in nor
    // made opaque.
    const CursorFile f = parse(cb::directory(cb::png(48, 48, 0x8011AA22), 48, 48, 0, 0, 1), ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(f.frames[0].width, 48);
    EXPECT_EQ(f.frames[0].hotX, 24);  // an icon's hot spot is its middle
    EXPECT_EQ(pixel(f.frames[0], 10, 10), 0x8011AA22u);
}

TEST(CursorFile, AnimatedCursorWithRatesAndSequence) {
    bool ok;
    std::string error;
    const std::string a = cb::cur32(32, 32, 1, 1, 0xFFFF0000), b = cb::cur32(32, 32, 2, 2, 0xFF00FF00);
    // Without a sequence or rates, the steps are the frames in file order, and the one rate of 10
    // is repeated for each step.
    CursorFile f = parse(cb::ani({a, b}, 10), ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.sequence, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(f.jiffies, (std::vector<int32_t>{10, 10}));
    // Rates belong to steps, not frames: frame 1 is shown for 3 jiffies as step 0 and for 5 as
    // step 2. That is why two frames can carry three rates.
    f = parse(cb::ani({a, b}, 10, {3, 4, 5}, {1, 0, 1}), ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(f.sequence, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(f.jiffies, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(f.frames[1].hotX, 2);
}

TEST(CursorFile, BrokenFilesAreRefused) {
    const std::string good = cb::cur32(32, 32, 0, 0, 0xFFFFFFFF);
    std::string huge = good;
    // The directory takes 22 bytes and the width sits 4 bytes into the bitmap header. The two
    // bytes turn 32 into 0x7FFF, or 32767.
    huge[22 + 4] = char(0xFF);  // bitmap width far beyond 256
    huge[22 + 5] = char(0x7F);
    std::string offsetOut = good;
    // The offset goes from 22 to 240. The image is 40 + 4096 + 128 = 4264 bytes, so it would end
    // at 4504 in a file of 4286.
    offsetOut[18] = char(0xF0);  // image offset past the end
    // One frame makes 0 the sole valid index, so step 3 names a frame that does not exist.
    std::string badSeq = cb::ani({good}, 5, {}, {0, 3});
    std::string truncatedAni = cb::ani({good, good}, 5);
    // The chunk sizes written earlier stay as they were, so they now claim 100 bytes more than the
    // file has.
    truncatedAni.resize(truncatedAni.size() - 100);
    const std::string cases[] = {
        "",
        std::string("\0\0\2\0", 4),
        good.substr(0, 30),
        good.substr(0, good.size() - 200),
        huge,
        offsetOut,
        badSeq,
        truncatedAni,
        "RIFF\x04\0\0\0ACON",
        cb::directory(std::string("\x89PNG\r\n\x1a\n garbage", 17), 32, 32, 0, 0),
    };
    // A refusal has three parts: false, a reason, and no frames, so a caller cannot pick up a
    // half-read cursor.
    for (const std::string& c : cases) {
        bool ok;
        std::string error;
        const CursorFile f = parse(c, ok, error);
        EXPECT_FALSE(ok) << c.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(f.frames.empty());
    }
}

// Gives each test a game folder of its own and starts it with flag 11 set. The flag is a global
// that nothing here puts back afterwards; tests may clear it because SetUp sets it again for the
// next one.
class Cursor : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        FPKinitFiles();
        setFlagEleven(true);
    }
    // Global flag 11, which the save room sets and the cursor search reads.
    static void setFlagEleven(bool on) {
        if (on) gGlobalFlags[0] |= 1u << 11;
        else gGlobalFlags[0] &= ~(1u << 11);
    }
    // Files may be put after the file layer has already looked in the folder, so this goes through
    // the helper that resets its cache.
    void put(const std::string& name, const std::string& bytes) { cb::putGameFile(game.path(), name, bytes); }
    testkit::TempDir game;
};

// The extension counts before the folder: Cursor/hand.ani beats hand.ovl in the game folder
// itself, while hand.cur there beats Cursor/hand.CUR. The path holds the name as searched for, not
// as stored on disk, so HAND.OVL is reported as hand.OVL.
TEST_F(Cursor, SearchOrderAniCurOvlEachInTheFolderThenCursorFolder) {
    const std::string c = cb::cur32(32, 32, 0, 0, 0xFFFFFFFF);
    struct Case {
        std::vector<std::string> files;
        const char* found;
    };
    const Case cases[] = {
        {{"hand.ovl", "Cursor/hand.CUR", "Cursor/hand.ani"}, "Cursor\\hand.ANI"},
        {{"hand.ovl", "Cursor/hand.CUR", "hand.cur"}, "hand.CUR"},
        {{"hand.ovl", "Cursor/hand.CUR"}, "Cursor\\hand.CUR"},
        {{"hand.ovl"}, "hand.OVL"},
        {{"Cursor/HAND.OVL"}, "Cursor\\hand.OVL"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.found);
        // Files left from the case before could win the search, since later cases lack the
        // extensions that rank higher.
        std::filesystem::remove_all(game.path());
        std::filesystem::create_directories(game.path());
        for (const auto& f : k.files) put(f, c);
        // The cases all ask for the same name, so this comes between them to keep an earlier
        // cursor from standing in for a new search.
        INPloadCursor(nullptr);
        INPloadCursor("hand");
        EXPECT_EQ(gPlatform.cursorHandle, 1);
        EXPECT_STREQ(gPlatform.cursorPath, k.found);
    }
}

TEST_F(Cursor, WithFlagElevenClearOnlyOvlIsLookedFor) {
    put("hand.ani", cb::cur32(32, 32, 0, 0, 0xFFFFFFFF));
    setFlagEleven(false);
    // The name's own extension does not get round the flag: hand.ani exists and is asked for, yet
    // the path ends up as hand.OVL with no cursor loaded.
    INPloadCursor("hand.ani");
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    EXPECT_STREQ(gPlatform.cursorPath, "hand.OVL");
}

TEST_F(Cursor, MissingFilesAndTheArrow) {
    INPloadCursor("nothing");
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    // A failed search still leaves a name in cursorPath, so the handle, not the path, tells
    // whether a cursor is loaded.
    EXPECT_STREQ(gPlatform.cursorPath, "nothing.OVL");
    INPloadCursor("_ARROW_");
    EXPECT_EQ(gPlatform.cursorHandle, kCursorArrowHandle);
    EXPECT_STREQ(gPlatform.cursorPath, "_arrow_");
    put("bad.cur", "not a cursor");
    // Here the file is found but does not parse, which must end in handle 0 just like a missing
    // file.
    INPloadCursor("bad");
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    INPloadCursor("");
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    EXPECT_STREQ(gPlatform.cursorPath, "");
}

TEST_F(Cursor, ALoadedFileIsNotLoadedAgainAndALongPathIsRefused) {
    put("Cursor/hand.cur", cb::cur32(32, 32, 0, 0, 0xFFFFFFFF));
    INPloadCursor("hand");
    // Letter case and extension differ, but it is the same cursor, so the count of live cursors
    // must stay at 1.
    INPloadCursor("HAND.cur");
    EXPECT_EQ(hh->capture->liveCursors(), 1);
    const std::string longName = "a_cursor_name_that_is_too_long";
    put("Cursor/" + longName + ".cur", cb::cur32(32, 32, 0, 0, 0xFFFFFFFF));
    // The name has 30 characters, so even without the folder it makes 34 with its extension. The
    // path is cut at 31, and the load is refused although the file exists. The cursor loaded
    // before is released too, hence no live cursors.
    INPloadCursor(longName.c_str());
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    EXPECT_EQ(std::string(gPlatform.cursorPath).size(), 31u);
    EXPECT_EQ(hh->capture->liveCursors(), 0);
}

TEST_F(Cursor, MouseCommandShowsAndHidesThePointer) {
    put("hand.cur", cb::cur32(32, 32, 4, 6, 0xFF123456));
    INPmouseCmd(255, "hand");
    ASSERT_EQ(gPlatform.cursorHandle, 1);
    const int32_t id = hh->capture->cursor();
    ASSERT_NE(hh->capture->cursorShape(id), nullptr);
    EXPECT_EQ(hh->capture->cursorShape(id)->hotX, 4);
    // Hiding keeps the cursor loaded: the next command gives no name and must show the same id
    // again.
    INPmouseCmd(-255, nullptr);
    EXPECT_EQ(hh->capture->cursor(), host::Display::kCursorHidden);
    INPmouseCmd(3, nullptr);  // a cursor mode: shown while the message window is
    EXPECT_EQ(hh->capture->cursor(), id);
    // The two globals are plain variables, so INPupdateCursor has to run before a change reaches
    // the display. Each is tried with the other at 0, to show that either one alone hides the
    // pointer.
    gMsgHidden = 1;
    INPupdateCursor(0);
    EXPECT_EQ(hh->capture->cursor(), host::Display::kCursorHidden);
    gMsgHidden = 0;
    gCursorHide = 1;
    INPupdateCursor(0);
    EXPECT_EQ(hh->capture->cursor(), host::Display::kCursorHidden);
    gCursorHide = 0;
    INPmouseReset();
    EXPECT_EQ(gPlatform.cursorHandle, 0);
    EXPECT_EQ(gPlatform.cursorMode, 0);
    EXPECT_EQ(hh->capture->cursor(), host::Display::kCursorHidden);
    EXPECT_EQ(hh->capture->liveCursors(), 0);
}

TEST_F(Cursor, AnimatedCursorSwitchesFramesWithTheClock) {
    const std::string a = cb::cur32(32, 32, 0, 0, 0xFFFF0000), b = cb::cur32(32, 32, 0, 0, 0xFF00FF00);
    put("busy.ani", cb::ani({a, b}, 6));  // 6 jiffies: 100 ms a frame
    INPmouseCmd(255, "busy");
    ASSERT_EQ(gPlatform.cursorHandle, 1);
    const int32_t first = hh->capture->cursor();
    hh->vclock->advance(50);
    INPupdateCursor(0);
    EXPECT_EQ(hh->capture->cursor(), first);
    // The clock is now at 110 ms, past the 100 ms of the first frame.
    hh->vclock->advance(60);
    INPupdateCursor(0);
    const int32_t second = hh->capture->cursor();
    EXPECT_NE(second, first);
    // Wraps the display's raw bytes in a CursorImage so that pixel can read them; opaque green
    // marks the second frame.
    EXPECT_EQ(pixel(CursorImage{32, 32, 0, 0, hh->capture->cursorShape(second)->bgra}, 0, 0), 0xFF00FF00u);
    // At 210 ms the second frame has ended too, at 200, and the sequence starts over.
    hh->vclock->advance(100);
    frame();  // each input frame moves it on as well
    EXPECT_EQ(hh->capture->cursor(), first);
}

TEST_F(Cursor, CurCtrlStoresFramesAndKindsWithinTheTables) {
    // The first two arguments choose kind 2 and frame 5. Duration and step come last here, though
    // they are the first members of WaitCursorFrame.
    const int32_t frameArgs[] = {2, 5, 10, 20, 30, 40, 3, 4, 8, 0};
    INPcurCtrl(0x103, frameArgs, nullptr);
    const WaitCursorFrame& f = gPlatform.waitCursorFrames[2][5];
    EXPECT_EQ(f.duration, 8);
    EXPECT_EQ(f.step, 0);
    EXPECT_EQ(f.srcX, 10);
    EXPECT_EQ(f.height, 40);
    EXPECT_EQ(f.hotY, 4);
    // Kinds run from 0 to 7 and frames from 0 to 15; each row is one step outside one of these
    // limits. Their duration of 1 would show up in the scan below wherever it had been stored.
    const int32_t outOfRange[][10] = {{8, 0, 1, 1, 1, 1, 1, 1, 1, 1},
                                      {-1, 0, 1, 1, 1, 1, 1, 1, 1, 1},
                                      {0, 16, 1, 1, 1, 1, 1, 1, 1, 1},
                                      {0, -1, 1, 1, 1, 1, 1, 1, 1, 1}};
    for (const auto& a : outOfRange) INPcurCtrl(0x103, a, nullptr);
    for (const auto& kind : gPlatform.waitCursorFrames) {
        for (const auto& fr : kind) EXPECT_TRUE(&fr == &f || fr.duration == 0);
    }
    const int32_t kindArgs[] = {1, 2};
    INPcurCtrl(0x203, kindArgs, nullptr);
    EXPECT_EQ(gPlatform.waitCursorKind[1], 2);
    // Both the index and the value must lie in 0 to 7. The last two rows have a valid index, so
    // they check that a bad value leaves the 2 stored before.
    const int32_t badKinds[][2] = {{8, 1}, {-1, 1}, {1, 8}, {1, -3}};
    for (const auto& a : badKinds) INPcurCtrl(0x203, a, nullptr);
    EXPECT_EQ(gPlatform.waitCursorKind[1], 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gPlatform.waitCursorKind[i], i == 1 ? 2 : 0);
}

TEST_F(Cursor, WaitCursorAnimationStaysInsideItsFrames) {
    // Frame 0 for 2 frames, frame 1 for 3, then a step that leads outside the table.
    gPlatform.waitCursorFrames[0][0] = {2, 0, 0, 0, 8, 8, 0, 0};
    // The step of 100 is past the 16 frames of a kind, so the animation returns to frame 0. Frame
    // 0 has step 0 and simply moves on to the next.
    gPlatform.waitCursorFrames[0][1] = {3, 100, 8, 0, 8, 8, 0, 0};
    // Time adds up over the calls: after 1 frame 0 still shows, after 2 its duration is used up
    // and frame 1 shows, and after 5 frame 1's three are over.
    EXPECT_EQ(INPadvanceWaitCursor(0, 1).srcX, 0);
    EXPECT_EQ(INPadvanceWaitCursor(0, 1).srcX, 8);
    EXPECT_EQ(INPadvanceWaitCursor(0, 3).srcX, 0);  // back to frame 0
    gPlatform.waitCursorFrames[0][0].duration = 0;  // a frame without a duration stays
    EXPECT_EQ(&INPadvanceWaitCursor(0, 1000), &gPlatform.waitCursorFrames[0][0]);
    // Kind 9 is outside the table and falls back to frame 0 of kind 0. Comparing addresses shows
    // that the result refers to the table itself.
    EXPECT_EQ(&INPadvanceWaitCursor(9, 1), &gPlatform.waitCursorFrames[0][0]);
}

TEST_F(Cursor, MClipOnlyInFullScreen) {
    INPmClip(100, 100, 200, 100);
    EXPECT_EQ(hh->capture->warps(), 0);
    gPlatform.fullScreen = 1;
    INPmClip(100, 100, 200, 100);
    // The pointer is placed at half the width, 100 + 200 / 2 = 200, but just 8 below the top edge,
    // 100 + 8 = 108.
    EXPECT_EQ(hh->capture->warpX(), 200);
    EXPECT_EQ(hh->capture->warpY(), 108);
    script("1 mouse 10 590\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 100);
    // The right and bottom edges are exclusive: the rectangle covers y from 100 to 199, so 590 is
    // held at 199, and x 10 at the left edge.
    EXPECT_EQ(gPlatform.input.mouseY, 199);
}

// Rectangles from the far ends of the range: the edges and the pointer's place are what the
// arithmetic says, held to the range, not wrapped round to the other side.
TEST_F(Cursor, MClipWithExtremeValuesHoldsThePointerWhereTheyPoint) {
    // An edge is the sum of position and size, held to the int32_t range. INT32_MIN + INT32_MAX is
    // -1, an exclusive edge, so the pointer is held at -2. INT32_MAX + INT32_MAX stays at
    // INT32_MAX, which leaves the first rectangle empty, and a negative size does the same to the
    // last.
    struct Case {
        int32_t x, y, w, h;
        int32_t placedX, placedY;  // the pointer right after MClip
        int32_t heldX, heldY;      // the pointer moved to (50, 50) afterwards
    } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 799, 599, 50, 50},  // empty: no clip
                 {100, 100, INT32_MAX, INT32_MAX, 799, 108, 100, 100},
                 {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, -2, -2, -2, -2},
                 {-10, -10, INT32_MIN, INT32_MIN, 0, 0, 50, 50}};
    gPlatform.fullScreen = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        INPmClip(c.x, c.y, c.w, c.h);
        frame();
        // The place is held to the 800 x 600 screen as well: in the second case half of INT32_MAX
        // lands at x 799, while y is still 100 + 8.
        EXPECT_EQ(gPlatform.input.mouseX, c.placedX);
        EXPECT_EQ(gPlatform.input.mouseY, c.placedY);
        script(std::to_string(n + 1) + " mouse 50 50\n");
        frame();
        EXPECT_EQ(gPlatform.input.mouseX, c.heldX);
        EXPECT_EQ(gPlatform.input.mouseY, c.heldY);
        INPsetMouseClip(nullptr, 0);
    }
    gPlatform.fullScreen = 0;
}

}  // namespace
