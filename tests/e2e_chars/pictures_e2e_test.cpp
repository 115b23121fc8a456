// Pictures as a player sees them through the runtime binary: what a load leaves in its slot
// when the file is odd or damaged, pasted parts in the image cache, and byte-lane copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../graphics/picture_files.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

// Colours without an alpha byte: the page filled with 0xFFFF0000 is counted as 0xFF0000.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

std::string solid(int32_t w, int32_t h, uint32_t rgb) {
    return testpics::png24(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

// A red page behind everything, so that a blank (black) picture shows.
const std::string kRedPage =
    "SMake 2, 800, 600\nSFillR 2, 0, 0, -1, -1, 0xFFFF0000\nCMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n";
using testkit::kIdle;

// Slot 1 holds a 20 x 10 green picture; then `file` is loaded over it and shown at (100, 100).
std::string loadOverGreen(const std::string& file) {
    // SSize leaves the width in variable 100 and the height in 101. The character asks for 64 x
    // 48, more than a small picture holds, so the red page shows wherever the picture ends.
    return ":start\n" + kRedPage + "LoadPic 1, \"green\"\nLoadPic 1, \"" + file +
           "\"\nSSize 1, 100, 101\nCMake 1, 1, 0, 0, 64, 48, 100, 100, 0, 0\nCShow 1, 1\n" + kIdle;
}

// Both sides are tried because 40000 does not fit a signed 16-bit number, whether it is the width
// or the height. Only the far end is put on screen, so a picture cut short or wrapped at that
// limit could not pass.
TEST(E2ePictures, APngLongerThan32767PixelsLoads) {
    struct Case {
        int32_t w, h;
        std::string name;
        int32_t sx, sy, sw, sh;  // its far end, green
    } cases[] = {{40000, 2, "wide.png", 39900, 0, 100, 2}, {2, 40000, "tall.png", 0, 39900, 2, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Game g;
        testkit::writeFile(g.dir / "Graph" / c.name, testpics::png24(c.w, c.h, [&c](int32_t x, int32_t y) {
                               // One of sx and sy is 0 in each case, so just the long side
                               // decides: in the wide picture the columns 39900 to 39999 are green
                               // and the rest blue.
                               const bool farEnd = x >= c.sx && y >= c.sy;
                               return farEnd ? kGreen : 0x0000FFu;
                           }));
        g.source(":start\nLoadPic 1, \"" + c.name + "\"\nSSize 1, 100, 101\nCMake 1, 1, " + std::to_string(c.sx) +
                 ", " + std::to_string(c.sy) + ", " + std::to_string(c.sw) + ", " + std::to_string(c.sh) +
                 ", 10, 10, 0, 0\nCShow 1, 1\n" + kIdle);
        const auto r = g.play({.frames = 3, .frame = true});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[100], c.w);
        EXPECT_EQ(r.vars[101], c.h);
        ASSERT_TRUE(r.frame);
        // The far end is 100 x 2 or 2 x 100, so 200 green pixels are expected, drawn from (10,
        // 10).
        EXPECT_EQ(r.count(kGreen, 10, 10, 10 + c.sw, 10 + c.sh), c.sw * c.sh);
    }
}

TEST(E2ePictures, ABmpOfAnotherDepthLoadsBlankOverTheOldPicture) {
    for (int bits : {1, 4}) {
        SCOPED_TRACE(bits);
        testkit::Game g;
        testkit::writeFile(g.dir / "Graph" / "green.png", solid(20, 10, kGreen));
        testkit::writeFile(g.dir / "Graph" / "odd.bmp", testpics::bmpIndexed(10, 6, bits));
        g.source(loadOverGreen("odd.bmp"));
        const auto r = g.play({.frames = 3, .frame = true});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[100], 10);
        EXPECT_EQ(r.vars[101], 6);
        ASSERT_TRUE(r.frame);
        // Any green left would be the first picture surviving in the slot.
        EXPECT_EQ(r.count(kGreen, 0, 0, 800, 600), 0);
        // The blank picture is 10 x 6, so exactly 60 black pixels; the other 3012 of the 64 x 48
        // rectangle stay red, which shows that nothing is drawn past the picture's own size.
        EXPECT_EQ(r.count(kBlack, 100, 100, 110, 106), 60);
        EXPECT_EQ(r.count(kRed, 100, 100, 164, 148), 64 * 48 - 60);
    }
}

TEST(E2ePictures, APngThatFailsToDecodeLeavesABlankSurfaceOfItsSize) {
    testkit::Game g;
    testkit::writeFile(g.dir / "Graph" / "green.png", solid(20, 10, kGreen));
    // The colours vary from pixel to pixel so that the compressed data is long enough to be cut in
    // the middle.
    const std::string whole = testpics::png24(
        64, 48, [](int32_t x, int32_t y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x80; });
    const size_t idat = whole.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    size_t length = 0;
    // A PNG chunk stores its length in the four bytes before its type, highest byte first; bytes
    // 00 00 01 2C would give 300.
    for (size_t i = idat - 4; i < idat; ++i) length = length << 8 | uint8_t(whole[i]);
    ASSERT_GT(length, 16u);
    // Keeps everything up to the chunk type, then half of its data. The header with the size stays
    // whole, so 64 x 48 can still be read although the pixels cannot be completed.
    testkit::writeFile(g.dir / "Graph" / "cut.png", whole.substr(0, idat + 4 + length / 2));
    // Loaded over the green picture, and queued for the background loader into slot 3.
    g.source(":start\n" + kRedPage +
             "LoadPic 1, \"green\"\nLoadPic 1, \"cut\"\nSSize 1, 100, 101\n"
             "CMake 1, 1, 0, 0, 100, 100, 100, 100, 0, 0\nCShow 1, 1\n"
             "LoadPic 3, \"cut\", 0x10000\nSAsyncCtrl 1, -1\n"
             ":wait\nWait 1\nSAsyncCtrl 2, 102, 3\nIf @102 == 0 \"wait\"\nSSize 3, 103, 104\n" +
             kIdle);
    // The script polls slot 3 once per Wait, so the background load has to finish within these
    // eight frames; otherwise 102 stays 0 and the checks on slot 3 fail.
    const auto r = g.play({.frames = 8, .frame = true});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[100], 64);
    EXPECT_EQ(r.vars[101], 48);
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.count(kGreen, 0, 0, 800, 600), 0);
    // The character asks for 100 x 100, so an exact count of 3072 black pixels also fixes the size
    // of the blank surface.
    EXPECT_EQ(r.count(kBlack, 100, 100, 200, 200), 64 * 48);
    // A load that fails to decode still counts as finished, or a script waiting for it would loop
    // forever.
    EXPECT_EQ(r.vars[102], 1);
    EXPECT_EQ(r.vars[103], 64);
    EXPECT_EQ(r.vars[104], 48);
}

TEST(E2ePictures, PastedPartsAreKeptInTheImageCache) {
    testkit::Game g;
    testkit::writeFile(g.dir / "Graph" / "body.bmp", testpics::bmp24(100, 100, 0x10));
    testkit::writeFile(g.dir / "Graph" / "face.bmp", testpics::bmp24(100, 100, 0x20));
    testkit::writeFile(g.dir / "Graph" / "mouth.bmp", testpics::bmp24(30, 30, 0x30));
    // The cache is read after each load, before the next one, so every step can be checked on its
    // own. Both mouth pastes name the same file at different places.
    g.source(
        ":start\nSCashCtrl 99, 0, 0, 0, 1000000, 0, 1000000\nLoadPic 1, \"body\"\nSCashCtrl 100, 256, 257\n"
        "LoadPicAdd 1, 0, 0, \"face\"\nSCashCtrl 101, 256, 257\nLoadPicAdd 1, 10, 10, \"mouth\"\n"
        "SCashCtrl 102, 256, 257\nLoadPicAdd 1, 40, 40, \"mouth\"\nSCashCtrl 103, 256, 257\n" +
        kIdle);
    const auto r = g.play({.frames = 2});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[99], 1);
    // Four bytes a pixel: the body takes 100 x 100 x 4 = 40000, the face as much again, and the
    // mouth 30 x 30 x 4 = 3600.
    EXPECT_EQ(r.vars[100], 40000);
    EXPECT_EQ(r.vars[101], 80000);
    EXPECT_EQ(r.vars[102], 83600);
    EXPECT_EQ(r.vars[103], 83600);  // the second paste of the mouth came from the cache
}

TEST(E2ePictures, ByteLaneCopyStaysOnTheScreenArea) {
    // Two surfaces larger than the screen: only the part of the copy on 0-799 x 0-599 is
    // written, wherever the source rectangle starts.
    struct Case {
        int32_t dx, dy, sx, sy;
        int32_t greenW, greenH;  // of the 300 x 200 corner of surface 1 at (700, 500)
    } cases[] = {
        {0, 0, 0, 0, 100, 100}, {-50, -20, 0, 0, 100, 100}, {650, 450, 0, 0, 100, 100}, {0, 0, 250, 50, 50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " from " + std::to_string(c.sx) + "," +
                     std::to_string(c.sy));
        testkit::Game g;
        // The character shows surface 1 from (700, 500) at the screen's origin, which brings the
        // area beyond 799 x 599 into view.
        g.source(":start\nSMake 1, 1000, 700\nSMake 2, 1000, 700\nSFillR 2, 0, 0, -1, -1, 0xFF00FF00\nSCopyRL 1, 1, " +
                 std::to_string(c.dx) + ", " + std::to_string(c.dy) + ", 2, 1, " + std::to_string(c.sx) + ", " +
                 std::to_string(c.sy) + ", 1000, 700\nCMake 1, 1, 700, 500, 300, 200, 0, 0, 0, 0\nCShow 1, 1\n" +
                 kIdle);
        const auto r = g.play({.frames = 3, .frame = true});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        // The first count proves the expected part is filled completely, the second that no green
        // lies outside it.
        EXPECT_EQ(r.count(kGreen, 0, 0, c.greenW, c.greenH), c.greenW * c.greenH);
        EXPECT_EQ(r.count(kGreen, 0, 0, 300, 200), c.greenW * c.greenH);
    }
}

}  // namespace
