/*
 * Formats scripted input lines and checks what the runs they drive leave behind. Each maker ends
 * its lines with a newline, so results can be joined into one input string for play().
 */
#include "testkit/played_input.h"

#include <gtest/gtest.h>

#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace testkit {

std::string keyPress(int pass, const char* code) {
    // keyPress(10, "0x1C") gives "10 key down 0x1C" and then "11 key up 0x1C".
    return std::to_string(pass) + " key down " + code + "\n" + std::to_string(pass + 1) + " key up " + code + "\n";
}

std::string click(int pass, const char* button) {
    return std::to_string(pass) + " button " + button + " down\n" + std::to_string(pass + 1) + " button " + button +
           " up\n";
}

std::string pointer(int pass, int x, int y) {
    return std::to_string(pass) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

void expectProgress(const GameRun& r, int32_t pages, int32_t ending, int32_t inStory, int32_t window) {
    // 5,000 variables of four bytes make 20,000. A shorter dump would be padded with zeros that
    // could pass for real values, so the check stops here.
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
        // A new folder for each input keeps one play's files out of the next.
        TempDir out;
        const auto r = play(demoCopy(out, game),
                            {.frames = frames, .input = input, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    }
}

}  // namespace testkit
