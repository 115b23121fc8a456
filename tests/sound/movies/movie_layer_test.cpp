// The movie layer in process on the headless host: sources per slot, rectangles relative to
// the size shown, the state stack, archived movies and the drawing switch.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "graphics/draw_list.h"
#include "graphics/movie_lock.h"
#include "graphics/graphics_state.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "movie_game.h"
#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/files/files.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"
#include "platform/system/environment.h"
#include "sound/movie_layer.h"
#include "sound/movie_open.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"

namespace movietest {
namespace {

namespace fs = std::filesystem;

class MovieLayer : public MovieGame {
protected:
    void SetUp() override {
        MovieGame::SetUp();
        auto h = host::makeHeadlessHost();
        host_ = h.get();
        host::install(std::move(h));
        host_->display->create(800, 600, false);
        ASSERT_TRUE(host_->audio->open());
        gSound.masterVolumes.fill(100);
        gGraphics.draw.noDraw = 0;
        MOVinit();
        makeMovie("a.mpg", 2, "-c:v mpeg1video -c:a mp2 -f mpeg");
        movie_ = path("a.mpg").string();
    }
    void TearDown() override {
        MOVreleaseAll();
        host::uninstall();
    }
    host::HeadlessHost* host_ = nullptr;
    std::string movie_;
};

TEST_F(MovieLayer, AFifthSourceIsRefusedAndNothingIsWrittenPastFour) {
    ASSERT_EQ(MOVcreateGraph(1, movie_.c_str(), 0), 1);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(MOVaddSource(1, movie_.c_str(), 0, 0, 0, 80, 60, 0.5f), 1);
    EXPECT_EQ(gSound.movieSlots[1].streamCount, 4);
    const MovieSlot before = gSound.movieSlots[1];
    const MovieSlot next = gSound.movieSlots[2];
    EXPECT_EQ(MOVaddSource(1, "other.mpg", 0, 1, 2, 3, 4, 0.25f), 1);
    EXPECT_EQ(std::memcmp(&before, &gSound.movieSlots[1], sizeof before), 0);
    EXPECT_EQ(std::memcmp(&next, &gSound.movieSlots[2], sizeof next), 0);
}

TEST_F(MovieLayer, FurtherSourcesAreRelativeToTheSizeShownAndSurvivePushAndPop) {
    struct Case {
        int32_t w, h;
        MovieRectF want;
    };
    const Case cases[] = {
        {-1, -1, {0.5f, 0.25f, 1.0f, 0.75f}},  // the video's own 160 x 120
        {320, 240, {0.25f, 0.125f, 0.5f, 0.375f}},
        {0, 240, {0, 0, 0, 0}},  // shows nothing, divides by nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ASSERT_EQ(MOVcreateGraph(0, movie_.c_str(), 0), 1);
        MOVsetParams(0, 5, 10, 20, c.w, c.h, 1);
        MOVaddSource(0, movie_.c_str(), 0, 80, 30, 80, 60, 0.5f);
        const MovieRectF r = gSound.movieSlots[0].rects[1];
        EXPECT_FLOAT_EQ(r.left, c.want.left);
        EXPECT_FLOAT_EQ(r.top, c.want.top);
        EXPECT_FLOAT_EQ(r.right, c.want.right);
        EXPECT_FLOAT_EQ(r.bottom, c.want.bottom);
        MOVplay(0);
        MOVpushState();
        MOVpopState();
        EXPECT_EQ(gSound.movieSlots[0].streamCount, 2);
        EXPECT_EQ(std::memcmp(&gSound.movieSlots[0].rects[1], &r, sizeof r), 0);
        EXPECT_FLOAT_EQ(gSound.movieSlots[0].alphas[1], 0.5f);
        EXPECT_EQ(gSound.movieSlots[0].playing, 1);
        MOVclose(0);
    }
}

TEST_F(MovieLayer, PlayShownStopsDrawingCloseResumesItAndTheSlotIsFoundByItsSurface) {
    ASSERT_EQ(MOVcreateGraph(4, movie_.c_str(), 0), 1);
    MOVsetParams(4, 77, 0, 0, -1, -1, 1);
    EXPECT_EQ(MOVfindBySurface(77), -1);  // not playing yet
    MOVplay(4);
    EXPECT_EQ(gGraphics.draw.noDraw, 1);
    EXPECT_EQ(MOVfindBySurface(77), 4);
    EXPECT_EQ(gMovieLockHooks.findBySurface(77), 4);
    EXPECT_EQ(MOVanyActive(), 1);
    MOVpause(4, 1);
    EXPECT_EQ(MOVpollEvents(), 0);  // a paused slot is not counted
    MOVclose(4);
    EXPECT_EQ(gGraphics.draw.noDraw, 0);
    EXPECT_EQ(MOVfindBySurface(77), -1);
    EXPECT_EQ(MOVanyActive(), 0);
    // A hidden window leaves the drawing on.
    ASSERT_EQ(MOVcreateGraph(4, movie_.c_str(), 0), 1);
    MOVsetParams(4, 77, 0, 0, -1, -1, 0);
    MOVplay(4);
    EXPECT_EQ(gGraphics.draw.noDraw, 0);
    EXPECT_FALSE(host_->movies->anyWindow());
}

// Released mid-game (SndInit) a shown movie gives the page back to be drawn again; released at
// the game's end it leaves its last picture.
TEST_F(MovieLayer, ReleasedMidGameTheWindowGoesAndThePageIsDrawnAgain) {
    for (const bool atEnd : {false, true}) {
        ASSERT_EQ(MOVcreateGraph(1, movie_.c_str(), 0), 1);
        MOVsetParams(1, 77, 0, 0, -1, -1, 1);
        MOVplay(1);
        ASSERT_TRUE(host_->movies->anyWindow());
        gGraphics.draw.redrawAll = 0;
        if (atEnd) MOVreleaseAtGameEnd();
        else MOVreleaseAll();
        EXPECT_FALSE(host_->movies->anyWindow()) << atEnd;
        EXPECT_EQ(gGraphics.draw.noDraw, 0) << atEnd;
        EXPECT_EQ(gGraphics.draw.redrawAll, atEnd ? 0 : 1) << atEnd;
        MOVinit();
    }
}

// A movie inside an archive plays from where it lies: stored plain (read in place) or
// scrambled (held unpacked in memory), its pictures are the file's, push and pop rebuild it
// from the archive again, and nothing is ever written to the temporary folder.
TEST_F(MovieLayer, ArchivedMoviesPlayInPlaceWithNothingInTheTemporaryFolder) {
    const std::string savedDir = gPlatform.moduleDir;
    gPlatform.moduleDir = dir_.path().string();
    FPKinitFiles();
    FPKinitScrambler();
    FPKsetKey(FPKarchiveKey());
    const std::string movie = testkit::readFile(movie_);
    const std::vector<uint8_t> data(movie.begin(), movie.end());
    std::string error;
    const auto image = FPKbuildArchive({{"arc.mpg", data, false}, {"sarc.mpg", data, true}}, "Movie\\", &error);
    ASSERT_FALSE(image.empty()) << error;
    testkit::writeFile(dir_ / "ZN4P_Sys.fpk", std::string(image.begin(), image.end()));
    ASSERT_EQ(FPKmount("ZN4P_Sys.fpk", 0, 0), 1);
    const char* savedTemp = std::getenv("TMPDIR");
    const std::string keptTemp = savedTemp ? savedTemp : "";
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    const Picture first = ffmpegFrames("a.mpg", 160, 120).at(0);
    // The picture slot 2's window shows at (100, 50) on the page.
    auto shown = [&] {
        Picture page{800, 600, std::vector<uint8_t>(800 * 600 * 4, 0)};
        host_->movies->drawOver(page.bgra.data(), 800, 600);
        return maxDiffAt(page, 100, 50, first);
    };
    for (const char* name : {"arc", "sarc"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(MOVopen(2, name, 5, 100, 50, -1, -1, 0x20001, 0), 1);
        ASSERT_EQ(gSound.movieSlots[2].hasGraph, 1);
        EXPECT_EQ(gSound.movieSlots[2].sourceFlags[0], kMovieSourceArchived);
        EXPECT_STREQ(gSound.movieSlots[2].opened[0], (std::string("Movie\\") + name + ".MPG").c_str());
        EXPECT_LE(shown(), 3);
        EXPECT_TRUE(fs::is_empty(temp_.path()));
        MOVpushState();
        MOVpopState();
        EXPECT_EQ(gSound.movieSlots[2].playing, 1);
        EXPECT_LE(shown(), 3);
        EXPECT_TRUE(fs::is_empty(temp_.path()));
        MOVclose(2);
    }
    // Without 0x20000 the archived movie is not played and the slot stays empty.
    ASSERT_EQ(MOVopen(2, "arc", 5, 100, 50, -1, -1, 1, 0), 1);
    EXPECT_EQ(gSound.movieSlots[2].hasGraph, 0);
    // A loose movie opened with 0x20000 is the loose file, with no archived flag.
    ASSERT_EQ(MOVopen(3, "a", 5, 100, 50, -1, -1, 0x20001, 0), 1);
    EXPECT_EQ(gSound.movieSlots[3].hasGraph, 1);
    EXPECT_EQ(gSound.movieSlots[3].sourceFlags[0], 0);
    EXPECT_TRUE(fs::is_empty(temp_.path()));
    MOVreleaseAll();
    if (savedTemp) ::setenv("TMPDIR", keptTemp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    FPKinitFiles();
    FPKinitScrambler();
    gPlatform.moduleDir = savedDir;
}

TEST_F(MovieLayer, TheStackHoldsFourLevels) {
    ASSERT_EQ(MOVcreateGraph(0, movie_.c_str(), 0), 1);
    MOVplay(0);
    for (int i = 0; i < 5; ++i) MOVpushState();
    EXPECT_EQ(gSound.movieSlots[0].paused, 1);
    for (int i = 0; i < 4; ++i) MOVpopState();
    EXPECT_EQ(gSound.movieSlots[0].playing, 1);
    EXPECT_EQ(gSound.movieSlots[0].paused, 0);
    // A fifth pop finds nothing and changes nothing.
    MOVpause(0, 1);
    MOVpopState();
    EXPECT_EQ(gSound.movieSlots[0].paused, 1);
}

}  // namespace
}  // namespace movietest
