#include "testkit/played_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace testkit {

std::string keyPress(int pass, const char* code) {
    return std::to_string(pass) + " key down " + code + "\n" + std::to_string(pass + 1) + " key up " + code + "\n";
}

std::string click(int pass, const char* button) {
    return std::to_string(pass) + " button " + button + " down\n" + std::to_string(pass + 1) + " button " + button +
           " up\n";
}

std::string pointer(int pass, int x, int y) {
    return std::to_string(pass) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

int32_t differences(const Frame& a, const Frame& b, Rect r, int32_t* fx, int32_t* fy) {
    int32_t n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) *fx = x, *fy = y;
    return n;
}

void expectGolden(const Frame& frame, const std::string& png, const std::filesystem::path& golden, Rect r) {
    ASSERT_TRUE(frame) << "no frame for " << golden;
    if (std::getenv("GSX_UPDATE_GOLDEN")) {
        writeFile(golden, png);
        return;
    }
    const Frame want = readFrame(golden);
    ASSERT_TRUE(want) << "no golden " << golden;
    int32_t fx = -1, fy = -1;
    EXPECT_EQ(differences(frame, want, r, &fx, &fy), 0)
        << golden.filename() << ": first differing pixel at " << fx << "," << fy;
}

void expectProgress(const GameRun& r, int32_t pages, int32_t ending, int32_t inStory, int32_t window) {
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(r.vars[1000], pages);
    EXPECT_EQ(r.vars[1001], ending);
    EXPECT_EQ(r.vars[1002], inStory);
    if (inStory) {
        EXPECT_EQ(r.vars[342], window);
    }
}

void expectNothingMissing(const std::string& game, std::initializer_list<std::string> inputs, int frames) {
    for (const std::string& input : inputs) {
        TempDir out;
        const auto r = play(demoCopy(out, game),
                            {.frames = frames, .input = input, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    }
}

}  // namespace testkit
