// Every page of the tour names the feature it shows, in a caption above the message panel:
// a walk through both branches checks each page's caption text (variables 1060 on) and that
// it is drawn; the title has none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"

using testkit::keyPress;

namespace {

using testkit::keys::kDown;
using testkit::keys::kReturn;

// The caption's text: the string the page wrote into variables 1060-1076.
std::string caption(const testkit::GameRun& r) {
    char text[17 * 4 + 1] = {};
    for (int i = 0; i < 17; ++i) std::memcpy(text + 4 * i, &r.vars[size_t(1060 + i)], 4);
    return text;
}

// The caption's tab (680 x 32 at 20, 424): its dark ground, and the light ink of its words.
int32_t tabGround(const testkit::GameRun& r) { return r.count(0x3A4868, 20, 424, 700, 456); }
int32_t tabInk(const testkit::GameRun& r) {
    int32_t n = 0;
    for (int32_t y = 428; y < 452; ++y)
        for (int32_t x = 24; x < 696; ++x) {
            const uint32_t p = r.pixel(x, y);
            n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    return n;
}

// Return skips the movie and takes Start; then two presses a page (the rest of its text,
// then on); at the choice Down once lights the first option, twice the second.
std::string walk(int downs) {
    std::string in = keyPress(2, kReturn) + keyPress(15, kReturn);
    for (int p = 25; p <= 125; p += 10) in += keyPress(p, kReturn);
    for (int d = 0; d < downs; ++d) in += keyPress(135 + 5 * d, kDown);
    in += keyPress(150, kReturn);
    for (int p = 165; p <= 195; p += 10) in += keyPress(p, kReturn);
    return in;
}

TEST(DemoCaptions, EveryPageNamesWhatItShows) {
    const struct {
        int downs, pass;
        int32_t pages, branch;
        const char* names;  // a part of the caption that names the page's feature
    } pages[] = {
        {1, 30, 1, 0, "sprites that bounce, walk, turn, pulse and glow"},
        {1, 50, 2, 0, "Japanese text, smooth"},
        {1, 70, 3, 0, "a picture glyph"},
        {1, 90, 4, 0, "mixed text, kanji, kana, ASCII"},
        {1, 110, 5, 0, "the plain text quality"},
        {1, 145, 6, 0, "a face, a name plate, a voice, a reading, a choice"},
        {1, 170, 7, 1, "the first branch"},
        {2, 170, 7, 2, "the second branch, with the room's own picture"},
        {1, 190, 8, 1, "the ending, with the particles' sparkles"},
    };
    std::vector<std::string> seen;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.names);
        testkit::TempDir out;
        testkit::demoCopy(out, "tour");
        const auto r = testkit::play(out / "game",
                                     {.frames = p.pass, .input = walk(p.downs), .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[1002], 1);
        ASSERT_EQ(r.vars[1000], p.pages) << "not on the page meant";
        ASSERT_EQ(r.vars[1004], p.branch);
        const std::string text = caption(r);
        EXPECT_EQ(text.rfind("Shows: ", 0), 0u) << text;
        EXPECT_NE(text.find(p.names), std::string::npos) << text;
        EXPECT_GT(tabGround(r), 5000) << "no caption drawn";
        EXPECT_GT(tabInk(r), 150) << "the caption has no words";
        for (const std::string& other : seen) EXPECT_NE(text, other) << "two pages share a caption";
        seen.push_back(text);
    }
}

// The title shows no caption, nor does the hidden window.
TEST(DemoCaptions, NoCaptionOnTheTitleNorWithTheHiddenWindow) {
    const std::string toPage1 = keyPress(2, kReturn) + keyPress(15, kReturn);
    const struct {
        const char* what;
        std::string input;
        int pass;
    } cases[] = {
        {"the title", keyPress(2, kReturn), 12},
        {"the hidden window", toPage1 + testkit::click(30, "right"), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir out;
        testkit::demoCopy(out, "tour");
        const auto r =
            testkit::play(out / "game", {.frames = c.pass, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(tabGround(r), 0);
    }
}

}  // namespace
