// Each compile reports to the context it is given: one started from inside another's sink
// (as a game check compiles a called script to learn its labels) keeps its messages, its
// count and its stack to itself, and folding leaves the interpreter's stack as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "script/args.h"
#include "script/command_table.h"
#include "script/compiler.h"
#include "script/fold.h"
#include "script/handlers.h"
#include "script/script_state.h"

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
    ScrArgStack* const before = gScript.args;
    const int32_t depth = gScript.args->depth;
    SCRpushInt(41);
    ScrImage img;
    ASSERT_EQ(SCRcompile(0, "@1 = (2 + 3) * 4 - 1\n", img), 0);
    EXPECT_EQ(gScript.args, before);
    ASSERT_EQ(gScript.args->depth, depth + 1);
    EXPECT_EQ(gScript.args->e[size_t(depth)].value, 41);
    gScript.args->depth = depth;
}

// Every pure handler's fold form leaves on its own stack exactly what the handler leaves on
// the interpreter's, over operands of each constant kind, missing ones and a cursor past the
// stack's end, and touches neither the interpreter's stack nor its string area.
TEST(CompilerContext, EachFoldFormGivesWhatItsHandlerGivesAndTouchesNoGlobal) {
    const int32_t values[] = {0, 1, -1, 2, 3, 7, 31, 32, 33, 100, -100, 65536, 0x40490FDB, INT32_MAX, INT32_MIN};
    std::vector<ScrToken> operands;
    for (int32_t v : values) {
        operands.push_back(SCRmakeOperand(kTagInt, v));
        operands.push_back(SCRmakeOperand(kTagFloat, v));
    }
    operands.push_back(SCRmakeOperand(kTagString, 0, kTokString));
    const ScrArgStack* const args = gScript.args;
    const std::span<const char> strings = gScript.argStrings;
    const ScrArgStack saved = gScript.argStack;
    int forms = 0, cases = 0;
    for (const auto& b : kScriptHandlerBindings) {
        const ScrFoldFn fold = SCRfoldFor(b.fn);
        if (!fold) continue;
        ++forms;
        for (size_t x = 0; x < operands.size(); ++x)
            for (size_t y = 0; y < operands.size(); y += 3)
                for (int8_t count : {0, 1, 2, 3})
                    for (int32_t depth : {0, 100, kArgStackSize - 1}) {
                        ScrArgStack viaHandler;
                        viaHandler.e.fill(SCRmakeOperand(kTagInt, 99));
                        viaHandler.e[size_t(depth)] = operands[x];
                        if (depth + 1 < kArgStackSize) viaHandler.e[size_t(depth + 1)] = operands[y];
                        viaHandler.depth = depth;
                        ScrArgStack viaFold = viaHandler;
                        gScript.argStack = viaHandler;
                        ArgCursor h{0, count, int16_t(b.index), 0}, f = h;
                        b.fn(h);
                        viaHandler = gScript.argStack;
                        gScript.argStack = saved;
                        fold(viaFold, f);
                        ASSERT_EQ(gScript.args, args);
                        ASSERT_EQ(std::memcmp(&gScript.argStack, &saved, sizeof saved), 0) << b.index;
                        ASSERT_EQ(gScript.argStrings.data(), strings.data());
                        ASSERT_EQ(viaFold.depth, viaHandler.depth) << b.index << " " << x << " " << y;
                        ASSERT_EQ(f.next, h.next) << b.index;
                        ASSERT_EQ(std::memcmp(viaFold.e.data(), viaHandler.e.data(), sizeof viaFold.e), 0)
                            << b.index << " " << x << " " << y << " " << int(count) << " " << depth;
                        ++cases;
                    }
    }
    // Every entry the compiler may fold, bound as at start, has its form: ( and [, the operators
    // and the pure functions.
    SCRresetHandlers();
    int foldable = 0;
    for (int32_t i = 0; i < kScrCommandCount; ++i) {
        if ((gScrCommands[size_t(i)].flags & kCmdNoFold) || !gScrHandlers[size_t(i)]) continue;
        ++foldable;
        EXPECT_NE(SCRfoldFor(gScrHandlers[size_t(i)]), nullptr) << i;
    }
    for (int32_t i = 0; i < kScrCommandCount; ++i) {
        EXPECT_EQ(SCRfoldAt(i), SCRfoldFor(gScrHandlers[size_t(i)])) << i;
    }
    EXPECT_EQ(foldable, 34);
    EXPECT_EQ(forms, 34);
    EXPECT_GT(cases, 10000);
}

void stubAdd(ArgCursor& c) {
    const int32_t a = SCRargInt(c), b = SCRargInt(c);
    SCRpushInt(a * 100 + b);
}

// A command bound to a handler of a room's or a test's own is never run by the compiler: it
// stays in the compiled script and runs with the script.
TEST(CompilerContext, AnOperatorBoundToAnotherHandlerIsLeftToRunTime) {
    auto commands = [](const ScrImage& img) {
        int n = 0;
        for (const ScrToken& t : img.tokens)
            if (!SCRisOperand(t) && t.code == kScrOpAdd) ++n;
        return n;
    };
    ScrImage folded, kept;
    ASSERT_EQ(SCRcompile(0, "@1 = 2 + 3\n", folded), 0);
    SCRbindHandler(kScrOpAdd, stubAdd);
    const int32_t errors = SCRcompile(0, "@1 = 2 + 3\n", kept);
    SCRresetHandlers();
    ASSERT_EQ(errors, 0);
    EXPECT_EQ(commands(folded), 0);
    EXPECT_EQ(commands(kept), 1);
}

}  // namespace
