// The compiler's work grows with the source: numbering lines for its messages (the open
// "{" it may warn of, each error) scans the source once, not once a block.
#include <gtest/gtest.h>

#include <string>

#include "script/compiler.h"
#include "script_fixture.h"

namespace {

std::string blocks(int n) {
    std::string s = ":start\n";
    for (int i = 0; i < n; ++i) s += "{2\nSome text " + std::to_string(i) + ".\n}\n";
    return s;
}

// Every line after the label fails to compile, so the number of messages to be numbered grows with
// n.
std::string errors(int n) {
    std::string s = ":start\n";
    for (int i = 0; i < n; ++i) s += "NoSuchCommand " + std::to_string(i) + "\n";
    return s;
}

// Returns the compiler's own count of bytes scanned for line numbers, which, unlike elapsed time,
// doesn't vary with the machine's load.
uint64_t lineWork(const std::string& src) {
    ScrCompileContext ctx;
    ctx.errorSink = [](int32_t, const std::string&) {};
    ScrImage img;
    SCRcompile(0, src, img, ctx);
    return ctx.lineCountBytes;
}

struct Grown {
    const char* what;
    std::string (*make)(int);
};

TEST(CompilerScale, NumberingLinesGrowsWithTheSource) {
    for (const Grown& g : {Grown{"message blocks", blocks}, Grown{"compile errors", errors}}) {
        const double small = double(lineWork(g.make(6000))), large = double(lineWork(g.make(24000)));
        ASSERT_GT(small, 0) << g.what;
        // Four times the blocks, with longer numbers in them, makes about 4.14 times the text,
        // which fits under 4.5. Rescanning from the start for each block would give a ratio near
        // 16.
        EXPECT_LE(large / small, 4.5) << g.what;
    }
}

using RuntimeCompile = ScriptVm;

// Checks the same bound when a script is loaded by name, reading the count kept in its slot.
TEST_F(RuntimeCompile, NumberingLinesGrowsWithTheSource) {
    uint64_t work[2] = {};
    const int counts[2] = {6000, 24000};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "m" + std::to_string(i) + ".gks";
        source(name, blocks(counts[i]));
        const int32_t slot = SCRloadScript(-1, name);
        ASSERT_NE(slot, 0);
        work[i] = SCRslot(slot)->compileLineBytes;
    }
    ASSERT_GT(work[0], 0u);
    EXPECT_LE(double(work[1]) / double(work[0]), 4.5);
}

}  // namespace
