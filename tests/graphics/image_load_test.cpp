// Loading pictures into slots: synchronous loads, the cache, queued loads on the loader
// thread with their status bits, and the pause handshake.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "graphics/display_reset.h"
#include "graphics/graphics_state.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/rebuild_log.h"
#include "testkit/save_tables.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "picture_files.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "testkit/testkit.h"

namespace {

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        DXGLresetState();
        savedDir_ = gPlatform.moduleDir;
        gPlatform.moduleDir = dir_.path().string();
        std::filesystem::create_directories(dir_ / "Graph");
        testkit::writeFile(dir_ / "Graph" / "bg.bmp", testpics::bmp24(6, 4, 0x40));
        testkit::writeFile(dir_ / "Graph" / "face.bmp", testpics::bmp24(3, 5, 0x80));
        testkit::writeFile(dir_ / "Graph" / "broken.png", "\x89PNG\r\n\x1a\n truncated");
    }
    void TearDown() override {
        DXGLresetState();
        gPlatform.moduleDir = savedDir_;
    }
    // Waits (a bounded time) until the queued load of slot n reports finished.
    bool waitDone(int32_t n) {
        for (int i = 0; i < 2000; ++i) {
            if (DXGLisAsyncDone(n)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    uint32_t pixel(int32_t n, int32_t x, int32_t y) {
        uint32_t v;
        std::memcpy(&v, DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, 4);
        return v;
    }
    testkit::TempDir dir_;
    testkit::SaveTables save;
    std::string savedDir_;
};

TEST_F(Loading, SynchronousLoad) {
    ASSERT_EQ(DXGLloadSurf(4, "bg", 0x100, 0), 1);
    const SurfRec* r = DXGLsurf(4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 6);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->flags, kSurfDib | 0x100);
    EXPECT_STREQ(r->name, "Graph\\bg.BMP");
    EXPECT_EQ(pixel(4, 5, 3), 0x00400305u);  // a 24-bit BMP gives alpha 0
    EXPECT_EQ(DXGLloadSurf(4, "missing", 0, 0), 0);
    EXPECT_EQ(DXGLsurf(4), r);  // a name that does not resolve changes nothing
    EXPECT_EQ(DXGLloadSurf(5, "broken.png", 0, 0), 0);
    ASSERT_TRUE(DXGLsurf(5) == nullptr || DXGLsurf(5)->width > 0);
    EXPECT_EQ(DXGLloadSurf(2000, "bg", 0, 0), 0);
}

TEST_F(Loading, CacheHitReadsNoFile) {
    DXGLcacheSetBudget(0, 0, 1 << 20, 0, 1 << 20);
    ASSERT_EQ(DXGLloadSurf(1, "bg", 0, 3), 1);
    EXPECT_EQ(DXGLcacheFind("Graph\\bg.BMP"), 0);
    // Changing the file shows that the second load came from the cache.
    testkit::writeFile(dir_ / "Graph" / "bg.bmp", testpics::bmp24(6, 4, 0x11));
    ASSERT_EQ(DXGLloadSurf(2, "bg", kSurfHeap, 3), 1);
    EXPECT_EQ(DXGLsurf(2)->flags, kSurfHeap);
    EXPECT_EQ(pixel(2, 0, 0) >> 16, 0x40u);
    // Queued but in the cache: served at once, finished at once.
    ASSERT_EQ(DXGLloadSurf(3, "bg", kSurfAsync, 0), 1);
    ASSERT_TRUE(DXGLsurf(3));
    EXPECT_EQ(DXGLisAsyncDone(3), 1);
    EXPECT_EQ(gLoaderPending, 0);
}

TEST_F(Loading, QueuedLoadsWaitForTheAllowanceAndGoLowestFirst) {
    ASSERT_EQ(DXGLloadSurf(5, "bg", kSurfAsync, 0), 1);
    ASSERT_EQ(DXGLloadSurf(3, "face", kSurfAsync, 0), 1);
    EXPECT_EQ(gLoaderPending, 2);
    EXPECT_STREQ(DXGLloaderEntry(5).name, "bg");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(DXGLisAsyncDone(3), 0);  // no allowance yet: nothing is taken
    DXGLsetLoaderAllowance(1);
    ASSERT_TRUE(waitDone(3));
    const SurfRec* r = DXGLsurf(3);
    EXPECT_EQ(r->flags & (kSurfAsync | kSurfLoaded), kSurfAsync | kSurfLoaded);
    EXPECT_EQ(r->width, 3);
    EXPECT_STREQ(r->name, "face");  // the name as queued
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(DXGLisAsyncDone(5), 0);  // the allowance was used up by slot 3
    EXPECT_EQ(gLoaderAllowance, 0);
    DXGLsetLoaderAllowance(5);
    ASSERT_TRUE(waitDone(5));
    EXPECT_EQ(pixel(5, 1, 2), 0x00400201u);
}

TEST_F(Loading, FailedDecodeReportsFailedAndDroppedRequestsNever) {
    DXGLsetLoaderAllowance(10);
    ASSERT_EQ(DXGLloadSurf(7, "broken.png", kSurfAsync, 0), 1);
    ASSERT_EQ(DXGLloadSurf(8, "face", kSurfAsync, 0), 1);
    ASSERT_TRUE(waitDone(8));
    // The truncated PNG's header does not read: the request is dropped, no record appears.
    EXPECT_EQ(DXGLisAsyncDone(7), 0);
    EXPECT_EQ(DXGLsurf(7), nullptr);
}

TEST_F(Loading, APictureLargerThanItsDataIsRefusedWithoutABlankSurface) {
    ASSERT_EQ(testkit::run("convert -size 13x7 xc:red '" + (dir_ / "Graph" / "small.png").string() + "'").status, 0);
    const std::string png = testkit::readFile(dir_ / "Graph" / "small.png");
    testkit::writeFile(dir_ / "Graph" / "huge.png", testpics::withDeclaredSize(png, 23000, 23000));
    // Synchronous: the load fails and the slot keeps what it had.
    ASSERT_EQ(DXGLloadSurf(4, "bg", 0, 0), 1);
    EXPECT_EQ(DXGLloadSurf(4, "huge.png", 0, 0), 0);
    ASSERT_TRUE(DXGLsurf(4));
    EXPECT_EQ(DXGLsurf(4)->width, 6);
    // Queued: the slot reports the load finished and failed, with no pixels behind it.
    DXGLsetLoaderAllowance(10);
    ASSERT_EQ(DXGLloadSurf(9, "huge.png", kSurfAsync, 0), 1);
    ASSERT_TRUE(waitDone(9));
    ASSERT_TRUE(DXGLsurf(9));
    EXPECT_TRUE(DXGLsurf(9)->flags & kSurfLoadFailed);
    EXPECT_EQ(DXGLsurf(9)->byteSize, 0);
    EXPECT_EQ(DXGLisSurfValid(9), 0);
}

TEST_F(Loading, SecondRequestForASlotReplacesTheFirst) {
    ASSERT_EQ(DXGLloadSurf(6, "bg", kSurfAsync, 0), 1);
    ASSERT_EQ(DXGLloadSurf(6, "face", kSurfAsync, 0), 1);
    ASSERT_EQ(DXGLloadSurf(8, "bg", kSurfAsync, 0), 1);
    EXPECT_EQ(gLoaderPending, 2);  // the replacement keeps the count
    DXGLsetLoaderAllowance(1);
    ASSERT_TRUE(waitDone(6));
    EXPECT_EQ(DXGLsurf(6)->width, 3);
    // The one grant is used up: slot 8 waits for its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(DXGLisAsyncDone(8), 0);
    EXPECT_EQ(gLoaderPending, 1);
    DXGLsetLoaderAllowance(1);
    ASSERT_TRUE(waitDone(8));
}

TEST_F(Loading, SynchronousLoadAfterAQueuedOneWins) {
    // A queued picture finished after the slot was loaded again never replaces it.
    ASSERT_EQ(DXGLloadSurf(9, "bg", kSurfAsync, 0), 1);
    DXGLsetLoaderAllowance(1);
    ASSERT_EQ(DXGLloadSurf(9, "face", 0, 0), 1);
    for (int i = 0; i < 200 && gLoaderPending > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DXGLloaderCollect();
    EXPECT_EQ(DXGLsurf(9)->width, 3);
    EXPECT_EQ(DXGLsurf(9)->flags & kSurfAsync, 0u);
}

TEST_F(Loading, InterleavedRequestsEndWithTheLastOne) {
    // Queued loads, synchronous loads and frees of the same slots, while the thread runs:
    // every slot ends with what the main thread asked for last.
    DXGLsetLoaderAllowance(1 << 20);
    std::mt19937 g(3);
    enum Last { None, Bg, Face, Freed };
    Last last[12] = {};
    for (int i = 0; i < 300; ++i) {
        const int32_t n = int32_t(g() % 12);
        const bool bg = g() & 1;
        switch (g() % 4) {
            case 0:
            case 1:
                ASSERT_EQ(DXGLloadSurf(n, bg ? "bg" : "face", kSurfAsync, 0), 1);
                last[n] = bg ? Bg : Face;
                break;
            case 2:
                ASSERT_EQ(DXGLloadSurf(n, bg ? "bg" : "face", 0, 0), 1);
                last[n] = bg ? Bg : Face;
                break;
            default:
                DXGLfreeSurf(n);
                last[n] = Freed;
                break;
        }
        if (i % 50 == 0) DXGLloaderCollect();
    }
    for (int i = 0; i < 2000 && gLoaderPending > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DXGLpauseLoader(1);  // between requests: everything taken has been handed over
    DXGLloaderCollect();
    DXGLpauseLoader(0);
    for (int32_t n = 0; n < 12; ++n) {
        const SurfRec* r = DXGLsurf(n);
        if (last[n] == Freed || last[n] == None) {
            EXPECT_EQ(r, nullptr) << n;
        } else {
            ASSERT_NE(r, nullptr) << n;
            EXPECT_EQ(r->width, last[n] == Bg ? 6 : 3) << n;
        }
    }
}

// A picture the thread finished before a display reset, and not yet put into its slot,
// still arrives after it.
TEST_F(Loading, DisplayResetKeepsAFinishedLoad) {
    auto h = std::make_unique<host::Host>();
    h->display = std::make_unique<host::CaptureDisplay>();
    host::install(std::move(h));  // no clock: the thread runs on real time
    ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
    ASSERT_EQ(DXGLloadSurf(5, "bg", 0, -1), 1);
    ASSERT_EQ(DXGLloadSurf(5, "face", kSurfAsync, -1), 1);
    DXGLsetLoaderAllowance(1);
    for (int i = 0; i < 2000 && gLoaderPending > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(gLoaderPending, 0);
    ASSERT_EQ(DXGLresetDevice(800, 600, 32, 0x300), 1);
    EXPECT_EQ(DXGLisAsyncDone(5), 1);
    EXPECT_EQ(DXGLsurf(5)->width, 3);
    DXGLresetState();
    host::uninstall();
}

TEST_F(Loading, PauseHandshake) {
    EXPECT_EQ(DXGLpauseLoader(1), 1);  // no thread yet: nothing to wait for
    EXPECT_EQ(gLoaderPause, 0);
    ASSERT_EQ(DXGLloadSurf(1, "bg", kSurfAsync, 0), 1);  // starts the thread
    EXPECT_EQ(DXGLpauseLoader(1), 1);
    EXPECT_EQ(gLoaderPause, 2);
    DXGLsetLoaderAllowance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(DXGLisAsyncDone(1), 0);  // paused: nothing taken
    EXPECT_EQ(DXGLpauseLoader(0), 1);
    ASSERT_TRUE(waitDone(1));
    // A synchronous load pauses the thread and lets it run again when done.
    ASSERT_EQ(DXGLloadSurf(2, "face", 0, 0), 1);
    EXPECT_EQ(gLoaderPause, 0);
}

TEST_F(Loading, ListedSlotRecordsItsPicture) {
    save.iSurfSet[0] = 4 + 1;
    save.iFileKeys[0] = 42;
    std::strcpy(save.iFileNames[0].data(), "Graph\\bg");
    ASSERT_EQ(DXGLloadSurf(4, "bg", 0, 0), 1);
    EXPECT_EQ(gGraphics.surfLayerCount[0], 1);
    EXPECT_EQ(gGraphics.surfLayerKeys[0], 42);
    EXPECT_EQ(gGraphics.surfRebuildLog[0].xWidth, 6);
    EXPECT_EQ(gGraphics.surfRebuildLog[0].flags, int32_t(kSurfDib));
    ASSERT_EQ(DXGLloadSurf(4, "face", 0, 0), 1);  // not in the info-file table
    EXPECT_EQ(gGraphics.surfLayerCount[0], 0);
    // A queued load is looked up under the resolved name ("Graph\bg.BMP"), not under the
    // name as queued ("bg").
    ASSERT_EQ(DXGLloadSurf(4, "bg", kSurfAsync, 0), 1);
    DXGLsetLoaderAllowance(1);
    ASSERT_TRUE(waitDone(4));
    EXPECT_EQ(gGraphics.surfLayerCount[0], 1);
    EXPECT_EQ(gGraphics.surfLayerKeys[0], 42);
    EXPECT_EQ(gGraphics.surfRebuildLog[0].xWidth, 6);
    save.iSurfSet.fill(0);
    save.iFileKeys.fill(0);
    save.iFileNames[0].fill(0);
}

}  // namespace
