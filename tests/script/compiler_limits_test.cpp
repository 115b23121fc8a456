// What a compiled script cannot hold is refused by the compiler with its line, never a
// silently wrong branch or a jump that can never land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compiler.h"
#include "script_fixture.h"

namespace {

struct Reported {
    int32_t line;
    std::string message;
};

std::vector<Reported> compileErrors(const std::string& src) {
    std::vector<Reported> got;
    ScrCompileContext ctx;
    ctx.errorSink = [&](int32_t line, const std::string& m) { got.push_back({line, m}); };
    ScrImage img;
    SCRcompile(0, src, img, ctx);
    return got;
}

std::string nested(int depth) {
    std::string s = ":start\n@1 = 0\n";
    for (int i = 0; i < depth; ++i) s += "If2 1\n";
    s += "@1 = 1\n";
    for (int i = 0; i < depth; ++i) s += "EndIf\n";
    return s;
}

TEST(CompilerLimits, BlocksNestedDeeperThanTheControlTableHoldsAreRefusedOnce) {
    EXPECT_TRUE(compileErrors(nested(int(kMaxBlockDepth))).empty());
    const auto got = compileErrors(nested(70000));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line, 2 + int32_t(kMaxBlockDepth) + 1);  // the first If2 one level too deep
    EXPECT_EQ(got[0].message, "Script Compile Error:Blocks nested too deep.\n[If2 1]\n");
}

TEST(CompilerLimits, ALabelNoJumpCouldReachIsRefused) {
    const std::string ok(kMaxLabelLength, 'a'), over(kMaxLabelLength + 1, 'b');
    EXPECT_TRUE(compileErrors(":" + ok + "\nJump \"" + ok + "\"\n").empty());
    const auto got = compileErrors("Wait 1\n:" + over + "\nWait 1\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line, 2);
    EXPECT_EQ(got[0].message, "Script Compile Error:Label name too long.\n[:" + over + "]\n");
}

using Limits = ScriptVm;

TEST_F(Limits, TheLongestLabelIsReachedByItsJump) {
    const std::string name(kMaxLabelLength, 'L');
    source("_system.gks",
           ":start\n@1 = 1\nJump \"" + name + "\"\n@1 = 2\n:" + name + "\n@2 = 3\n:idle\nWait 1\nJump \"idle\"\n");
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 3);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Limits, TheDeepestBlocksTakeTheirBranches) {
    source("_system.gks", nested(int(kMaxBlockDepth)) + "@2 = 5\n:idle\nWait 1\nJump \"idle\"\n");
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 5);
}

// A grouping bracket writes no argument count, so any number of arguments compiles and runs
// as a short bracket does; a command that writes its count still stops at 127.
TEST_F(Limits, ABracketTakesAnyNumberOfArguments) {
    std::string consts = "5", refs = "@1000";
    for (int i = 1; i < 129; ++i) consts += ", 1";
    for (int i = 1; i < 128; ++i) refs += ", @" + std::to_string(1000 + i);
    const std::string src = ":start\n@3000 = 7\n@2001 = (" + consts + ")\n@2000 = (" + refs +
                            ", @3000)\n@2010 = (@900, @901, @3000)\n@2 = 1\n:idle\nWait 1\nJump \"idle\"\n";
    EXPECT_TRUE(compileErrors(src).empty());
    source("_system.gks", src);
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(2001), 5) << "folded to its first argument";
    // Run-time operands stay on the stack for the assignment, which takes the top two.
    EXPECT_EQ(var(901), 7);
    EXPECT_EQ(var(1127), 7);
    EXPECT_EQ(var(2), 1);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
