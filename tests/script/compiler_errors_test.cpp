// The compiler's messages on bad sources, and that compiling goes on after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiler.h"

namespace {

struct Reported {
    int32_t line;
    std::string message;
};

std::vector<Reported> compileErrors(const std::string& src, ScrImage* outImg = nullptr) {
    std::vector<Reported> got;
    ScrCompileContext ctx;
    ctx.errorSink = [&](int32_t line, const std::string& m) { got.push_back({line, m}); };
    ScrImage img;
    SCRcompile(0, src, img, ctx);
    if (outImg) *outImg = img;
    return got;
}

TEST(CompilerErrors, MessagesOnBadSources) {
    const std::string longLine = "@1 = 1" + std::string(9000, ' ') + "\n";
    std::string manyArgs = "RegSet 100";
    for (int i = 0; i < 130; ++i) manyArgs += " 1";
    struct Case {
        std::string src;
        int32_t line;
        std::string message;
    } cases[] = {
        {"Wait 1\nFoo 1\n", 2, "Script Compile Error:Undefined command.\n[Foo 1]\n"},
        {"5\n", 1, "Script Compile Error:Invalid char.\n[5]\n"},
        {"\"text\"\n", 1, "Script Compile Error:Invalid char.\n[\"text\"]\n"},
        {"@1 = :\n", 1, "Script Compile Error:Invalid char.\n[@1 = :]\n"},
        {"@1 = {\n", 1, "Script Compile Error:Invalid char.\n[@1 = {]\n"},
        {"@1 = 1 + Foo\n", 1, "Script Compile Error:Undefined command or macro.\n[@1 = 1 + Foo]\n"},
        {"#include \"x.gks\"\n", 1, "Script Compile Error:Invalid include exist.\n[#include \"x.gks\"]\n"},
        {"Jump\n", 1, "Script Compile Error:Invalid right param num.\n[Jump takes 1 argument, given 0]\n"},
        {"{ hi}\n", 1,
         "Script Compile Error:Invalid right param num.\n[a message block's \"{\" takes its window's number right after "
         "it, as in {2]\n"},
        {"{1 \\StandW(* 2)\n}\n", 1, "Script Compile Error:Invalid left param num.\n"},
        {"{1 \\Col()\n}\n", 1, "Script Compile Error:Invalid char.\n[{1 \\Col()]\n"},
        {longLine, 1, "Line Buffer Overflow.\n"},
        {manyArgs + "\n", 1,
         "Script Compile Error:Invalid right param num.\n[RegSet given 131 arguments: a command takes at most 127]\n"},
    };
    for (const auto& c : cases) {
        ScrImage img;
        const auto got = compileErrors(c.src, &img);
        ASSERT_FALSE(got.empty()) << c.src.substr(0, 40);
        EXPECT_EQ(got[0].message, c.message) << c.src.substr(0, 40);
        EXPECT_EQ(got[0].line, c.line) << c.src.substr(0, 40);
        // Whatever went wrong, the code ends with a statement end and names real commands.
        if (!img.tokens.empty()) {
            EXPECT_FALSE(SCRisOperand(img.tokens.back())) << c.src.substr(0, 40);
            EXPECT_EQ(gScrCommands[size_t(img.tokens.back().code)].prec, kClassStatementEnd) << c.src.substr(0, 40);
        }
    }
}

TEST(CompilerErrors, DirectivesAndCommentsAreQuiet) {
    EXPECT_TRUE(compileErrors("#define A 1\n#incdef x\n// comment\n  Wait 1 // trailing\n").empty());
}

TEST(CompilerErrors, CompilingGoesOnAfterAnError) {
    ScrImage img;
    const auto got = compileErrors("Foo\n@1 = 2\n", &img);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(img.tokens.size(), 4u);
    EXPECT_EQ(img.tokens[1].value, 2);
}

TEST(Compiler, JuxtaposedArgumentsAndLineEnds) {
    ScrImage img;
    compileErrors("CallSub \"f\" 2100 7\n", &img);
    // Three operands, then the command with three arguments.
    ASSERT_EQ(img.tokens.size(), 5u);
    EXPECT_EQ(img.tokens[3].code, 116);
    EXPECT_EQ(img.tokens[3].count, 3);
    // Numbers: automatic base, and values up to 0xFFFFFFFF.
    compileErrors("@1 = 010 + 0x10 + 10\n@2 = 4294967295\n@3 = 99999999999\n", &img);
    EXPECT_EQ(img.tokens[1].value, 8 + 16 + 10);
    EXPECT_EQ(img.tokens[5].value, -1);
    EXPECT_EQ(img.tokens[9].value, -1);
}

TEST(Compiler, MessageTextJoinsLinesAndKeepsEscapes) {
    ScrImage img;
    EXPECT_TRUE(compileErrors("{1\n  Hello \n\tworld\\nX // note\n}\n", &img).empty());
    // "Hello " and "world" join into one run; \n closes it; "X " is a second run.
    std::vector<std::string> runs;
    std::vector<int16_t> commands;
    for (const auto& t : img.tokens) {
        if (SCRtag(t) == kTagString) runs.emplace_back(img.data.data() + t.value);
        if (!SCRisOperand(t)) commands.push_back(t.code);
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"Hello world", "X "}));
    EXPECT_EQ(commands, (std::vector<int16_t>{1, 0, 89, 0, 2, 3}));
}

// After a backslash that starts no escape only the one character after it is text: "#" there
// takes nothing with it, so a line escape or the block's end right after it still counts.
TEST(Compiler, ABackslashInMessageTextTakesOneCharacter) {
    struct Case {
        std::string src;
        std::vector<std::string> runs;
        std::vector<int16_t> commands;
    } cases[] = {
        {"{1 ab\\#\\ncd\n}\n", {"ab#", "cd"}, {1, 0, 89, 0, 2, 3}},
        {"{1 No.\\#}\n@1 = 2\n", {"No.#"}, {1, 0, 2, 3, 34, 3}},
        {"{1 \\#}\n@1 = 2\n", {"#"}, {1, 0, 2, 3, 34, 3}},
        {"{1 a#bc\\\x82\xa0}\n", {"a#bc\x82\xa0"}, {1, 0, 2, 3}},  // "#" outside an escape keeps its pair
    };
    for (const auto& c : cases) {
        ScrImage img;
        EXPECT_TRUE(compileErrors(c.src, &img).empty()) << c.src;
        std::vector<std::string> runs;
        std::vector<int16_t> commands;
        for (const auto& t : img.tokens) {
            if (SCRtag(t) == kTagString) runs.emplace_back(img.data.data() + t.value);
            if (!SCRisOperand(t)) commands.push_back(t.code);
        }
        EXPECT_EQ(runs, c.runs) << c.src;
        EXPECT_EQ(commands, c.commands) << c.src;
    }
}

// A command carries the start of the line it was written on, even when its arguments end on
// a later line.
TEST(Compiler, ACommandCarriesTheLineItWasWrittenOn) {
    ScrImage img;
    EXPECT_TRUE(compileErrors("{1\nhello\nworld}\n@1 = 2\n", &img).empty());
    std::vector<std::pair<int16_t, int32_t>> commands;
    for (const auto& t : img.tokens)
        if (!SCRisOperand(t)) commands.emplace_back(t.code, t.value);
    const std::vector<std::pair<int16_t, int32_t>> want = {{1, 0}, {0, 3}, {2, 9}, {3, 9}, {34, 16}, {3, 16}};
    EXPECT_EQ(commands, want);
}

TEST(Compiler, StringLiterals) {
    ScrImage img;
    compileErrors("Jump \"a\\\"b\\nc\x82\x5c\"\n", &img);
    EXPECT_EQ(std::string(img.data.data() + img.tokens[0].value), std::string("a\"b\nc\x82\x5c"));
}

}  // namespace
