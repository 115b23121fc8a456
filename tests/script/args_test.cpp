// The fetch helpers over every operand tag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "script/char_table.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

// A float operand or variable holds its raw bits in an int32_t, so 1.0f becomes 0x3F800000. memcpy
// gets them without breaking the aliasing rules.
int32_t bits(float f) {
    int32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class Args : public ::testing::Test {
protected:
    void SetUp() override {
        gScript.vars.fill(0);
        gScript.locals.fill(0);
        gScript.argStack.depth = 0;
        gScript.args = &gScript.argStack;
        gScript.curTaskNo = 7;
    }
    // gScript is global, so the task number set for these tests is put back.
    void TearDown() override { gScript.curTaskNo = kMainTask; }
    // Pushes the operands, then makes the cursor a handler would get for them.
    ArgCursor cursor(std::initializer_list<ScrToken> ops) {
        for (const auto& t : ops) SCRpushArg(t);
        const int8_t n = int8_t(ops.size());
        // Lowering the depth leaves the entries in place, and the cursor reads them from index 0.
        // The stack must therefore be empty before the pushes, or the operands would lie higher
        // up.
        gScript.argStack.depth -= n;
        return ArgCursor{0, n, 0, 0};
    }
};

TEST_F(Args, IntegersFromEveryTag) {
    gScript.vars[10] = 42;
    gScript.vars[11] = bits(-7.9f);
    // A local operand carries only an index; the task comes from curTaskNo, which SetUp made 7.
    SCRsetLocal(7, 3, 99);
    SCRsetLocal(7, 4, bits(3.99f));
    struct Case {
        ScrToken op;
        int32_t want;
    } cases[] = {
        {SCRmakeOperand(kTagInt, 5), 5},
        {SCRmakeOperand(kTagFloat, bits(2.9f)), 2},
        {SCRmakeOperand(kTagFloat, bits(-2.9f)), -2},
        {SCRmakeOperand(kTagFloat, bits(std::numeric_limits<float>::quiet_NaN())), INT32_MIN},
        {SCRmakeOperand(kTagFloat, bits(1e20f)), INT32_MIN},
        {SCRmakeOperand(kTagGlobal, 10), 42},
        {SCRmakeOperand(kTagGlobalFloat, 11), -7},
        {SCRmakeOperand(kTagLocal, 3), 99},
        {SCRmakeOperand(kTagLocalFloat, 4), 3},
        {SCRmakeOperand(kTagGlobal, 5000), 0},  // outside the table: nothing read
        {SCRmakeOperand(kTagGlobal, -1), 0},
        {SCRmakeOperand(kTagLocal, 64), 0},
        {SCRmakeOperand(kTagString, 0, kTokString), -123},  // preset kept
        {SCRmakeOperand(kTagRuntime, 0), -123},
    };
    for (const auto& c : cases) {
        gScript.argStack.depth = 0;
        ArgCursor cur = cursor({c.op});
        // The preset tells two outcomes apart: an index outside its table yields 0, while a tag
        // that holds no number leaves -123. Floats are cut toward zero, and NaN or 1e20 gives
        // INT32_MIN.
        int32_t v = -123;
        SCRgetInt(cur, v);
        EXPECT_EQ(v, c.want) << std::hex << SCRtag(c.op) << " " << c.op.value;
        EXPECT_EQ(cur.next, 1);  // consumed either way
    }
}

TEST_F(Args, NoArgumentLeftKeepsThePresetAndTheCursor) {
    ArgCursor cur = cursor({SCRmakeOperand(kTagInt, 1)});
    int32_t a = 0, b = 77;
    // SCRgetInt hands back the cursor, so calls nest: the inner one takes the 1, and the outer one
    // finds nothing left and leaves b alone.
    SCRgetInt(SCRgetInt(cur, a), b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(cur.next, 1);
}

TEST_F(Args, StringsFromEveryTagAreBounded) {
    // Two texts in one block: "literal" at offset 0 and "other" at 8, after the embedded zero.
    // sizeof counts the last terminator too, 14 bytes in all, so offset 999 lies outside and gives
    // an empty text.
    const char data[] = "literal\0other";
    gScript.argStrings = {data, sizeof data};
    SCRstoreText(100, 4, "in vars");
    // For text, a number is the index of the variable where it starts. Variable 20 and local 1
    // hold 100 and so lead to "in vars", as the plain 100 does, and 100.5 is cut to 100.
    gScript.vars[20] = 100;
    SCRsetLocal(7, 1, 100);
    std::memcpy(&gScript.vars[4998], "tail!!!!", 8);  // no terminator before the table's end
    struct Case {
        ScrToken op;
        const char* want;
    } cases[] = {
        {SCRmakeOperand(kTagString, 0, kTokString), "literal"},
        {SCRmakeOperand(kTagString, 8, kTokString), "other"},
        {SCRmakeOperand(kTagString, 999, kTokString), ""},
        {SCRmakeOperand(kTagInt, 100), "in vars"},
        {SCRmakeOperand(kTagFloat, bits(100.5f)), "in vars"},
        {SCRmakeOperand(kTagGlobal, 20), "in vars"},
        {SCRmakeOperand(kTagLocal, 1), "in vars"},
        {SCRmakeOperand(kTagInt, 4998), "tail!!!!"},
        {SCRmakeOperand(kTagInt, 5000), ""},
    };
    for (const auto& c : cases) {
        gScript.argStack.depth = 0;
        ArgCursor cur = cursor({c.op});
        // Rows that want an empty text prove that the buffer is overwritten, since "preset" would
        // otherwise remain.
        char buf[260] = "preset";
        SCRgetStr(cur, buf);
        EXPECT_STREQ(buf, c.want) << std::hex << SCRtag(c.op);
    }
    // Cut to the buffer, never half a double-byte character.
    SCRstoreText(200, 4, "ab\x82\xa0");
    gScript.argStack.depth = 0;
    ArgCursor cur = cursor({SCRmakeOperand(kTagInt, 200)});
    // Three bytes fit before the terminator. The third would be 0x82, the lead of a pair whose
    // trail byte has no room, so the cut falls after "ab".
    char small[4];
    SCRgetStr(cur, small);
    EXPECT_STREQ(small, "ab");
    // A tag that names no text copies nothing.
    gScript.argStack.depth = 0;
    cur = cursor({SCRmakeOperand(kTagRuntime, 0)});
    char kept[8] = "keep";
    SCRgetStr(cur, kept);
    EXPECT_STREQ(kept, "keep");
    // The view points into the local array data, so it is cleared before that array goes out of
    // scope.
    gScript.argStrings = {};
}

TEST_F(Args, PushesOnAFullStackAreDropped) {
    // The first 256 pushes, 0 to 255, fill the stack and the other 44 are dropped. The 255 still
    // in the last entry shows that no later push overwrote it.
    for (int i = 0; i < 300; ++i) SCRpushInt(i);
    EXPECT_EQ(gScript.argStack.depth, 256);
    EXPECT_EQ(gScript.argStack.e[255].value, 255);
    gScript.argStack.depth = 0;
}

}  // namespace
