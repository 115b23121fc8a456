// The movie layer in process on the headless host: sources per slot, rectangles relative to
// the size shown, the state stack, temporary copies and the drawing switch.
#include <cstring>
#include <filesystem>

#include "graphics/draw_list.h"
#include "graphics/movie_lock.h"
#include "graphics/graphics_state.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "movie_game.h"
#include "sound/movie_layer.h"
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

TEST_F(MovieLayer, CopiesAreDeletedWithTheirSlotAndAFullListTakesNoMore) {
    const fs::path copy = temp_ / "ZN4copy.mpg";
    fs::copy_file(movie_, copy);
    ASSERT_EQ(MOVtempListAdd(copy.c_str()), 1);
    ASSERT_EQ(MOVcreateGraph(2, copy.c_str(), kMovieSourceTempCopy), 1);
    MOVplay(2);
    // Push and pop rebuild the slot from the same copy, which stays until the slot closes.
    MOVpushState();
    MOVpopState();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(gSound.movieSlots[2].playing, 1);
    MOVclose(2);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(MOVtempListCount(), 0);

    for (int i = 0; i < kMovieTempEntries; ++i) {
        const fs::path p = temp_ / ("ZN4" + std::to_string(i));
        testkit::writeFile(p, "x");
        ASSERT_EQ(MOVtempListAdd(p.c_str()), 1);
    }
    EXPECT_EQ(MOVtempListAdd((temp_ / "one more").c_str()), 0);
    // Matching is case-insensitive; the release deletes the rest.
    EXPECT_EQ(MOVtempListRemove((temp_ / "zn45").c_str()), 1);
    EXPECT_FALSE(fs::exists(temp_ / "ZN45"));
    MOVreleaseAll();
    EXPECT_TRUE(fs::is_empty(temp_.path()));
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
