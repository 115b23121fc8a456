// Operators and built-in functions: folded at compile time and evaluated at run time, the
// two must agree for every operator.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/compiler.h"
#include "script/decoded.h"
#include "script/handlers.h"
#include "script_fixture.h"

namespace {

// A pure handler no command is bound to would be neither run nor folded, and a fast kind whose
// handler another kind shares would be taken for the other.
TEST(OperatorTable, EachHandlerIsBoundToACommandAndEachFastKindHasItsOwn) {
    // Collects handlers with their names for the check at the end. The same table is included
    // twice under different macros, so a row added to it is tested without any change here.
    std::vector<std::pair<const char*, ScrHandler>> made;
#define GSX_UNARY(handler, formula) made.push_back({#handler, handler});
#define GSX_BINARY(handler, formula) made.push_back({#handler, handler});
#define GSX_REF(handler, tag) made.push_back({#handler, handler});
#include "script/operator_table.inc"
    int32_t kinds = 0;
#define GSX_FAST(name, handler, arity, number) \
    ++kinds;                                   \
    made.push_back({#handler, handler});       \
    EXPECT_EQ(std::count(std::begin(kScrFastHandlers), std::end(kScrFastHandlers), handler), 1) << #handler;
#include "script/operator_table.inc"
    EXPECT_EQ(kinds, kFastOpCount - 1) << "kind 0 is no operator";
    // More entries than fast kinds shows that the first include added handlers too; if it expanded
    // to nothing, the loop below would quietly check less.
    EXPECT_GT(made.size(), size_t(kinds));
    for (const auto& [name, h] : made) EXPECT_TRUE(SCRboundToACommand(h)) << name;
    EXPECT_FALSE(SCRboundToACommand(kScrFastHandlers[0]));
}

// Writes the bit pattern in hexadecimal, so -8 becomes 0xFFFFFFF8. A decimal form would put a
// unary minus into the expression and test a second operator along with the intended one.
std::string lit(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", uint32_t(v));
    return b;
}

// One operator with its operands and the result that both folding and running must give. Unary
// rows leave b at 0 and do not use it.
struct OpCase {
    const char* op;  // infix operator, or a function name ending in "("
    int32_t a, b, want;
};

// The rows fix results where plain C++ has none: overflow wraps, division and remainder by zero
// give 0, INT_MIN / -1 stays INT_MIN, and shift counts use their low five bits, so 33 acts as 1.
// Division rounds towards zero. >> keeps the sign, while %BitSHR shifts in zeros. Angles count
// 65536 to the full turn, so 16384 is a quarter. The last %Dist is about 3037000499.97, cut to a
// whole number and wrapped into a negative int.
const OpCase kBinary[] = {
    {"+", INT_MAX, 1, INT_MIN},
    {"-", INT_MIN, 1, INT_MAX},
    {"*", 0x10000, 0x10000, 0},
    {"*", -3, 7, -21},
    {"/", 7, -2, -3},
    {"/", -7, 2, -3},
    {"/", 5, 0, 0},
    {"/", INT_MIN, -1, INT_MIN},
    {"%", -7, 2, -1},
    {"%", 7, -2, 1},
    {"%", 5, 0, 0},
    {"%", INT_MIN, -1, 0},
    {"<<", 1, 33, 2},
    {"<<", 1, 31, INT_MIN},
    {">>", -8, 1, -4},
    {">>", -8, 33, -4},
    {"<", -1, 1, 1},
    {"<=", 1, 1, 1},
    {">", -1, 1, 0},
    {">=", INT_MIN, INT_MAX, 0},
    {"==", 3, 3, 1},
    {"!=", 3, 3, 0},
    {"&", 0xF0F, 0xFF, 0xF},
    {"^", 0xF0F, 0xFF, 0xFF0},
    {"|", 0xF00, 0xF, 0xF0F},
    {"&&", 2, 0, 0},
    {"&&", 2, -1, 1},
    {"||", 0, -1, 1},
    {"||", 0, 0, 0},
    {"%BitSHR(", -8, 1, 0x7FFFFFFC},
    {"%BitSHL(", 1, 33, 2},
    {"%BitMask(", 0xFF, 0x0F, 0xF0},
    {"%SinMul(", 16384, 100, 100},
    {"%CosMul(", 0, 100, 100},
    {"%CosMul(", 32768, 7, -7},
    {"%SinMul(", 0, 1000, 0},
    {"%Ang(", 0, 1, 16384},
    {"%Ang(", -1, 0, 32768},
    {"%Ang(", 1, 1, 8192},
    {"%Ang(", 0, -1, -16384},
    {"%Dist(", 3, 4, 5},
    {"%Dist(", INT_MIN, INT_MIN, int32_t(3037000499u)},
};

// Negating INT_MIN wraps to itself. %Sqrt rounds down, so 17 gives 4 and INT_MAX gives 46340, and
// a negative argument gives 0.
const OpCase kUnary[] = {
    {"-", INT_MIN, 0, INT_MIN},
    {"-", 5, 0, -5},
    {"~", 0, 0, -1},
    {"!", 5, 0, 0},
    {"!", 0, 0, 1},
    {"+", 5, 0, 5},
    {"%Sqrt(", 17, 0, 4},
    {"%Sqrt(", -4, 0, 0},
    {"%Sqrt(", INT_MAX, 0, 46340},
};

// The closing bracket is what marks a function. A leading % would not do, since "%" alone is the
// remainder operator.
bool isFunction(const char* op) { return std::string(op).back() == '('; }

// Gives "%Dist(0x3, 0x4)" for a function and "0x3 + 0x4" for an operator.
std::string binaryExpr(const OpCase& c, const std::string& a, const std::string& b) {
    return isFunction(c.op) ? std::string(c.op) + a + ", " + b + ")" : a + " " + c.op + " " + b;
}
std::string unaryExpr(const OpCase& c, const std::string& a) {
    return isFunction(c.op) ? std::string(c.op) + a + ")" : std::string(c.op) + "(" + a + ")";
}

// The compiled form of "@1 = expr" when expr folds: the reference, the constant, = and ;.
void expectFolded(const std::string& expr, int32_t want) {
    // An ASSERT that fails leaves only this helper, so the caller's loop still goes on to its
    // other cases.
    ScrImage img;
    ASSERT_EQ(SCRcompile(0, "@1 = " + expr + "\n", img), 0) << expr;
    // An expression that was not folded would leave its operands and operator behind as extra
    // tokens, so the count of four is the proof of folding.
    ASSERT_EQ(img.tokens.size(), 4u) << expr;
    EXPECT_EQ(SCRtag(img.tokens[1]), kTagInt) << expr;
    EXPECT_EQ(img.tokens[1].value, want) << expr;
    EXPECT_EQ(img.tokens[2].code, 34);
}

TEST(Folding, EveryOperatorFolds) {
    for (const auto& c : kBinary) expectFolded(binaryExpr(c, lit(c.a), lit(c.b)), c.want);
    for (const auto& c : kUnary) expectFolded(unaryExpr(c, lit(c.a)), c.want);
}

TEST(Folding, PartsOwnExamples) {
    expectFolded("-5", -5);
    expectFolded("(2 + 3) * 4", 20);
    expectFolded("(7, 8, 9)", 7);  // ( with several arguments yields the first
    // * binds tighter than +, and + tighter than <<: 1 + 6 = 7, shifted left by one is 14.
    expectFolded("1 + 2 * 3 << 1", 14);
    // 2 < 3 is 1, and 1 < 1 is 0; grouping from the left would give 1.
    expectFolded("1 < 2 < 3", 0);  // right-associative: 1 < (2 < 3)
}

using Operators = ScriptVm;

TEST_F(Operators, RunTimeEqualsCompileTime) {
    // Each case three ways at run time: both operands, only the left, only the right
    // through a variable.
    std::string src;
    // Results go to variables from 100 on, clear of the operands in @10 and @11. Each binary case
    // takes three and each unary case one, and the checking loops must walk the tables in the same
    // order with the same steps.
    int32_t v = 100;
    for (const auto& c : kBinary) {
        src += "@10 = " + lit(c.a) + "\n@11 = " + lit(c.b) + "\n";
        src += "@" + std::to_string(v) + " = " + binaryExpr(c, "@10", "@11") + "\n";
        // With one constant operand nothing can be folded, but the compiled form differs from that
        // with two variables, so each mix is checked separately.
        src += "@" + std::to_string(v + 1) + " = " + binaryExpr(c, "@10", lit(c.b)) + "\n";
        src += "@" + std::to_string(v + 2) + " = " + binaryExpr(c, lit(c.a), "@11") + "\n";
        v += 3;
    }
    for (const auto& c : kUnary) {
        src += "@10 = " + lit(c.a) + "\n@" + std::to_string(v) + " = " + unaryExpr(c, "@10") + "\n";
        v += 1;
    }
    source("_system.gks", src);
    // The script holds no Wait, so a single frame runs all of it.
    frames(1);
    v = 100;
    for (const auto& c : kBinary) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(var(v + k), c.want) << binaryExpr(c, lit(c.a), lit(c.b)) << " form " << k;
        v += 3;
    }
    for (const auto& c : kUnary) EXPECT_EQ(var(v++), c.want) << unaryExpr(c, lit(c.a));
}

// With @5 at 7, @(@5 + 2) names variable 9, while (@5)[1] is the value 7 + 1 = 8. The last line
// adds up to 0 because a random number below 1 can only be 0.
TEST_F(Operators, ReferencesAndAssignment) {
    source("_system.gks",
           "@5 = 7\n"
           "@6 = @5 + 1\n"    // a reference reads its value
           "@7 = @8 = 3\n"    // assignments chain from the right
           "@(@5 + 2) = 9\n"  // a computed reference: variable 9
           "@20[2] = 4\n"     // index bracket: variable 22
           "@@3 = 11\n"       // task-local
           "@30 = @@3 * 2\n"
           "@31 = (@5)[1]\n"  // indexing a value adds
           "@32 = %Random(1) + %Random2(1) + %FileFlag\n");
    frames(1);
    EXPECT_EQ(var(6), 8);
    EXPECT_EQ(var(7), 3);
    EXPECT_EQ(var(8), 3);
    EXPECT_EQ(var(9), 9);
    EXPECT_EQ(var(22), 4);
    // The task-local 3 is read from the main task; it is separate from global variable 3.
    EXPECT_EQ(SCRgetLocal(kMainTask, 3), 11);
    EXPECT_EQ(var(30), 22);
    EXPECT_EQ(var(31), 8);
    EXPECT_EQ(var(32), 0);
}

TEST_F(Operators, RandomAndInputFunctionsAreNeverFolded) {
    ScrImage img;
    SCRcompile(0, "@1 = %Random(10)\n@2 = %MouseX\n@3 = %AINBOX(0, 0, 10, 10)\n", img);
    int commands = 0;
    // All the arguments are constants, so only the kind of function keeps these commands in the
    // code. Operands are passed over first, because the code field means a command only in the
    // other tokens.
    for (const auto& t : img.tokens)
        if (!SCRisOperand(t) && (t.code == 39 || t.code == 35 || t.code == 41)) ++commands;
    EXPECT_EQ(commands, 3);
    source("_system.gks",
           "@1 = %AINBOX(0, 0, 10, 10)\n@2 = %AINBOX(0x7FFFFFFF, 0, 0x7FFFFFFF, 10)\n@3 = %MouseX + 5\n");
    gPlatform.input.mouseX = 0;  // the pointer at (0, 0)
    gPlatform.input.mouseY = 0;
    frames(1);
    EXPECT_EQ(var(1), 1);
    // The second box begins at x = 0x7FFFFFFF, so it must not contain the pointer, even though
    // adding its third argument to that x would overflow 32 bits.
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(var(3), 5);
}

}  // namespace
