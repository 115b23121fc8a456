// Each compile reports to the context it is given: one started from inside another's sink
// (as a game check compiles a called script to learn its labels) keeps its messages, its
// count and its stack to itself, and folding leaves the interpreter's stack as it was.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/args.h"
#include "script/compiler.h"

namespace {

struct Heard {
    std::vector<std::string> errors, warnings;
    int uses = 0;
};

ScrCompileContext listening(Heard& h) {
    ScrCompileContext ctx;
    ctx.errorSink = [&h](int32_t line, const std::string& m) { h.errors.push_back(std::to_string(line) + m); };
    ctx.warningSink = [&h](int32_t line, const std::string& m) { h.warnings.push_back(std::to_string(line) + m); };
    ctx.commandUseSink = [&h](const ScrCommandUse&) { ++h.uses; };
    return ctx;
}

TEST(CompilerContext, ACompileInsideAnothersSinkKeepsItsMessagesApart) {
    const std::string inner = "NoSuchCommand 1\n@1 = \"open\n@2 = -(3 * 4)\n";
    Heard alone;
    ScrCompileContext aloneCtx = listening(alone);
    ScrImage aloneImg;
    ASSERT_EQ(SCRcompile(0, inner, aloneImg, aloneCtx), 1);

    Heard outer, nested;
    ScrCompileContext outerCtx = listening(outer), nestedCtx = listening(nested);
    std::vector<ScrImage> nestedImgs;
    outerCtx.commandUseSink = [&](const ScrCommandUse&) {
        ++outer.uses;
        nestedImgs.emplace_back();
        SCRcompile(0, inner, nestedImgs.back(), nestedCtx);
    };
    ScrImage outerImg;
    const std::string src = "@1 = 1 + %Random(5)\nAlsoUnknown\n@3 = 7 - 2\n";
    EXPECT_EQ(SCRcompile(0, src, outerImg, outerCtx), 1);

    ASSERT_GT(outer.uses, 0);
    ASSERT_EQ(int(nestedImgs.size()), outer.uses);
    ASSERT_EQ(outer.errors.size(), 1u);
    EXPECT_NE(outer.errors[0].find("AlsoUnknown"), std::string::npos) << outer.errors[0];
    EXPECT_TRUE(outer.warnings.empty());
    // Every nested compile heard and made exactly what the same compile does alone.
    EXPECT_EQ(nested.errors.size(), alone.errors.size() * size_t(outer.uses));
    EXPECT_EQ(nested.warnings.size(), alone.warnings.size() * size_t(outer.uses));
    EXPECT_EQ(nested.uses, alone.uses * outer.uses);
    EXPECT_EQ(nestedCtx.lineCountBytes, aloneCtx.lineCountBytes * uint64_t(outer.uses));
    for (const ScrImage& img : nestedImgs) {
        EXPECT_EQ(SCRbuildImage(img, 0), SCRbuildImage(aloneImg, 0));
    }

    // And the outer image is what it is without anything compiled inside its sink.
    Heard plain;
    ScrCompileContext plainCtx = listening(plain);
    ScrImage plainImg;
    SCRcompile(0, src, plainImg, plainCtx);
    EXPECT_EQ(SCRbuildImage(outerImg, 0), SCRbuildImage(plainImg, 0));
    EXPECT_EQ(plain.errors, outer.errors);
}

TEST(CompilerContext, FoldingLeavesTheInterpretersStackAlone) {
    ScrArgStack* const before = gArgs;
    const int32_t depth = gArgs->depth;
    SCRpushInt(41);
    ScrImage img;
    ASSERT_EQ(SCRcompile(0, "@1 = (2 + 3) * 4 - 1\n", img), 0);
    EXPECT_EQ(gArgs, before);
    ASSERT_EQ(gArgs->depth, depth + 1);
    EXPECT_EQ(gArgs->e[size_t(depth)].value, 41);
    gArgs->depth = depth;
}

void throwingHandler(ArgCursor&) { throw std::runtime_error("handler failed"); }

TEST(CompilerContext, AHandlerRunOnAStackGivesTheHelpersTheirOwnBackWhenItThrows) {
    ScrArgStack* const before = gArgs;
    const std::span<const char> strings = gArgStrings;
    ScrArgStack mine;
    const char text[] = "x";
    ArgCursor c{0, 0, 0, 0};
    EXPECT_THROW(SCRrunOnStack(mine, text, throwingHandler, c), std::runtime_error);
    EXPECT_EQ(gArgs, before);
    EXPECT_EQ(gArgStrings.data(), strings.data());
    EXPECT_EQ(gArgStrings.size(), strings.size());
}

}  // namespace
