// Free-form data tables: allocation, text tables and the record copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/le.h"
#include "script/data_table_pool.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "script/char_table.h"
#include "script/data_tables.h"
#include "script/variables.h"
#include "testkit/testkit.h"
#include "script/script_state.h"

namespace {

// Exercises the script's data tables in gScript.dataTables: loading them from text files,
// allocating them by shape, copying words between a record and the script variables, and writing
// curves into them. SetUp gives each test reset script state, zeroed variables and an empty game
// folder, so a test that loads text must write the file under Dat first. Results are mostly read
// back through word, which finds a record by its indices and reads one little-endian 32-bit word
// of it. Table numbers are reused between tests, so the reset has to come before any allocation.
class DataTables : public ::testing::Test {
protected:
    void SetUp() override {
        SCRresetState();
        gScript.vars.fill(0);
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        FPKresetFileCache();
    }
    void write(const std::string& name, const std::string& text) { testkit::writeFile(game / "Dat" / name, text); }
    // w counts 4-byte words within the record and is not checked against its size. A missing table
    // or an index out of range gives INT32_MIN instead of a read through null, so no test should
    // use that number as real data.
    int32_t word(int32_t n, std::vector<int32_t> idx, int32_t w) {
        const uint8_t* r = TBLelementPtr(n, idx);
        return r ? gsx::readLE32s(r + 4 * w) : INT32_MIN;
    }
    testkit::TempDir game;
};

TEST_F(DataTables, OneRecordPerLineSetsTheLastDimension) {
    std::string text;
    for (int line = 0; line < 5; ++line) {
        for (int f = 0; f < 16; ++f) text += std::to_string(line * 100 + f) + (f < 15 ? ", " : "\n");
    }
    write("ch_pos.txt", text);
    std::string fmt;
    for (int f = 0; f < 16; ++f) fmt += "%d";
    int32_t dims[1] = {-1};
    ASSERT_NE(TBLloadText(3, "ch_pos.txt", 77, fmt, dims), nullptr);
    EXPECT_EQ(dims[0], 5);
    EXPECT_EQ(TBLrecordBytes(3), 64);
    EXPECT_EQ(word(3, {4}, 15), 415);
    EXPECT_EQ(word(3, {0}, 0), 0);
    EXPECT_EQ(TBLelementPtr(3, std::vector<int32_t>{5}), nullptr);  // an index equal to its dimension
    // The third argument of the load is kept as the first word of the table's storage, so element
    // data does not begin at data().
    EXPECT_EQ(gsx::readLE32s(gScript.dataTables[3].data()), 77);
}

// Seven records in rows of three need 7 / 3 rounded up, so the open dimension becomes 3 and there
// are nine places. The first index runs fastest: {2, 1} is place 2 + 3 * 1 = 5, the sixth record,
// and {0, 2} is place 6, the seventh. Places 7 and 8 have no line of their own and repeat the 7.
// The name is given without its extension here and still finds seven.txt.
TEST_F(DataTables, LastRowIsFilledWithCopiesOfTheLastRecord) {
    write("seven.txt", "1\n2\n3\n4\n5\n6\n7\n");
    int32_t dims[2] = {3, -1};
    ASSERT_NE(TBLloadText(0, "seven", 0, "%d", dims), nullptr);
    EXPECT_EQ(dims[1], 3);
    EXPECT_EQ(word(0, {0, 2}, 0), 7);
    EXPECT_EQ(word(0, {1, 2}, 0), 7);
    EXPECT_EQ(word(0, {2, 2}, 0), 7);
    EXPECT_EQ(word(0, {2, 1}, 0), 6);
}

// Six fields in one record: words 0 to 2 are integers, word 3 is a float, words 4 and 5 belong to
// the text field and word 6 is the last integer. The rows cover hexadecimal and octal numbers (010
// is 8), an escaped quote and a comma inside a string, and "*" for a value taken from the record
// above.
TEST_F(DataTables, TextRulesForFieldsLinesAndComments) {
    write("rules.txt",
          "// heading comment\n"
          "\n"
          "0x10, 010\n"  // first record goes on on the next line
          "  -5 , 1.5, \"a,\\\"b\", 9\n"
          "7, *, 3, *, word, 4 // comment\n"
          "8\n"  // a short line takes the rest from the record above
          "4294967295, 2, 3, 2.5e1, \"x\", -1\n");
    int32_t dims[1] = {-1};
    ASSERT_NE(TBLloadText(1, "rules.txt", 0, "%d %d %d %f %8s %d", dims), nullptr);
    ASSERT_EQ(dims[0], 4);
    // Five 4-byte fields and the 8 bytes of %8s: 20 + 8 = 28.
    EXPECT_EQ(TBLrecordBytes(1), 28);
    const int32_t r0[] = {16, 8, -5};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(word(1, {0}, i), r0[i]);
    float f;
    int32_t w = word(1, {0}, 3);
    // The word holds the bits of a float, so they are copied over unchanged; a cast would convert
    // the integer's value.
    std::memcpy(&f, &w, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(word(1, {0}, 4), 0);  // text fields keep zero words
    EXPECT_EQ(word(1, {0}, 6), 9);
    EXPECT_EQ(word(1, {1}, 0), 7);
    EXPECT_EQ(word(1, {1}, 1), 8);  // "*" copies the field above
    w = word(1, {1}, 3);
    std::memcpy(&f, &w, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(word(1, {1}, 6), 4);
    EXPECT_EQ(word(1, {2}, 0), 8);
    // The line "8" gives only the first field, so word 6 is the 4 of the record above.
    EXPECT_EQ(word(1, {2}, 6), word(1, {1}, 6));
    EXPECT_EQ(word(1, {3}, 0), -1);  // unsigned reading of a number too large for signed
    w = word(1, {3}, 3);
    std::memcpy(&f, &w, 4);
    EXPECT_EQ(f, 25.0f);
    EXPECT_EQ(word(1, {3}, 6), -1);
}

// Refused are a negative record size, a dimension of zero or less and a total that is too large.
// For 1024 bytes by 65536 by 65536 the count alone is 2^32, which is 0 in 32 bits, so the product
// must be checked in a wider type or before multiplying. -3 would become 0 if rounded up to whole
// words first, and 0 is an accepted size, so the sign has to be tested before the rounding.
TEST_F(DataTables, AllocationRefusesBadShapes) {
    struct Case {
        int32_t recordBytes;
        std::vector<int32_t> dims;
        bool ok;
    } cases[] = {
        {6, {2, 3}, true},        {4, {1}, true},      {0, {2}, true}, {-4, {2}, false},
        {4, {0}, false},          {4, {2, -1}, false}, {4, {}, true},  {1024, {65536, 65536}, false},
        {4, {0x7FFFFFFF}, false}, {-3, {1}, false},
    };
    for (const auto& c : cases) {
        // Three records are put in place first, so that element 2 exists before the call under
        // test. It lies past the first dimension of {2, 3}, {2} and {1}, so a pointer for it
        // afterwards would mean that the old table had survived.
        ASSERT_NE(TBLalloc(2, 5, 4, std::vector<int32_t>{3}), nullptr);
        EXPECT_EQ(TBLalloc(2, 5, c.recordBytes, c.dims) != nullptr, c.ok) << c.recordBytes;
        // The table it replaced is gone in every case.
        EXPECT_EQ(TBLelementPtr(2, std::vector<int32_t>{2}), nullptr) << c.recordBytes;
    }
    ASSERT_NE(TBLalloc(2, 5, 6, std::vector<int32_t>{2, 3}), nullptr);
    EXPECT_EQ(TBLrecordBytes(2), 8);  // rounded up to whole words
    EXPECT_EQ(TBLalloc(32, 5, 4, std::vector<int32_t>{1}), nullptr);
    EXPECT_EQ(TBLalloc(-1, 5, 4, std::vector<int32_t>{1}), nullptr);
}

// Both copies take the table, the first variable, the first word, a count and the indices, and
// return how many words were really copied. Records here are 12 bytes, so valid words are 0 to 2.
TEST_F(DataTables, CopiesBetweenRecordsAndVariablesStayInBounds) {
    ASSERT_NE(TBLalloc(4, 0, 12, std::vector<int32_t>{2, 2}), nullptr);
    const std::vector<int32_t> idx = {1, 1};
    SCRsetVar(100, 11);
    SCRsetVar(101, 22);
    SCRsetVar(102, 33);
    SCRsetVar(103, 44);
    EXPECT_EQ(TBLcopyFromVars(4, 100, 0, 4, idx), 3);  // stops at the record's end
    EXPECT_EQ(word(4, {1, 1}, 2), 33);
    // Variable 98 pairs with word -1 and is dropped, while 99, 100 and 101 go to words 0, 1 and 2.
    // A skipped step still moves both sides on, so the pairing does not shift.
    EXPECT_EQ(TBLcopyFromVars(4, 98, -1, 4, idx), 3);  // the step at word -1 is skipped
    EXPECT_EQ(TBLcopyToVars(4, kVarCount - 1, 0, 3, idx), 1);
    EXPECT_EQ(SCRgetVar(kVarCount - 1), word(4, {1, 1}, 0));
    // The first index equals its dimension, so there is no record and nothing is copied; the call
    // with {0, 2} further down does the same for the second index.
    EXPECT_EQ(TBLcopyToVars(4, 0, 0, 3, std::vector<int32_t>{2, 0}), 0);
    // One index per dimension: a missing one is 0, an extra one is ignored.
    SCRsetVar(200, 77);
    EXPECT_EQ(TBLcopyFromVars(4, 200, 0, 1, std::vector<int32_t>{1}), 1);
    EXPECT_EQ(word(4, {1, 0}, 0), 77);
    SCRsetVar(200, 0);
    EXPECT_EQ(TBLcopyToVars(4, 200, 0, 3, std::vector<int32_t>{1}), 3);
    EXPECT_EQ(SCRgetVar(200), 77);
    EXPECT_EQ(TBLcopyToVars(4, 0, 0, 3, std::vector<int32_t>{0, 2}), 0);
    ASSERT_NE(TBLalloc(6, 0, 4, std::vector<int32_t>{5}), nullptr);
    SCRsetVar(301, 0);
    EXPECT_EQ(TBLcopyFromVars(6, 102, 0, 1, std::vector<int32_t>{2, 0}), 1);
    EXPECT_EQ(word(6, {2}, 0), 33);
    EXPECT_EQ(TBLcopyToVars(6, 301, 0, 1, std::vector<int32_t>{2, 0, 9}), 1);
    EXPECT_EQ(SCRgetVar(301), 33);
    // Table 5 is not allocated in this test, which counts as zero words copied.
    EXPECT_EQ(TBLcopyToVars(5, 0, 0, 3, idx), 0);
}

// The counts are near the 32-bit limit, so start plus count can overflow, and a plain loop over
// every step would take very long. The range that lands has to be worked out in wider arithmetic.
TEST_F(DataTables, RecordCopiesWithHugeCountsCopyOnlyWhatLands) {
    ASSERT_NE(TBLalloc(4, 0, 16, std::vector<int32_t>{3}), nullptr);
    const std::vector<int32_t> idx = {2};
    for (int32_t i = 0; i < 4; ++i) SCRsetVar(i, 10 + i);
    // Two thousand million steps before variable 0 and word 0 are reached, then four land.
    EXPECT_EQ(TBLcopyFromVars(4, -2147483000, -2147483000, 2147483647, idx), 4);
    for (int32_t w = 0; w < 4; ++w) EXPECT_EQ(word(4, {2}, w), 10 + w) << w;
    // Word 1 goes to variable 4997 and word 3 to 4999, which is why the values read back are 11
    // and 13.
    EXPECT_EQ(TBLcopyToVars(4, 4997, 1, 2147483647, idx), 3);  // the variables run out first
    EXPECT_EQ(SCRgetVar(4997), 11);
    EXPECT_EQ(SCRgetVar(4999), 13);
    // The smallest int is spelt as a subtraction because 2147483648 does not fit an int literal.
    // From there the last step is at variable -2.
    EXPECT_EQ(TBLcopyToVars(4, -2147483647 - 1, 0, 2147483647, idx), 0);  // variable 0 is past the count
    EXPECT_EQ(TBLcopyToVars(4, 0, 2147483647, 2147483647, idx), 0);
    EXPECT_EQ(TBLcopyToVars(4, 0, 0, -2147483647 - 1, idx), 0);
}

// Checks that a curve with a huge count writes only the pairs inside the table, with the values
// their place in the whole curve calls for. The expected numbers are computed here from the
// formula: eased(0) is q, about 0.414, and eased(r) is A.
TEST_F(DataTables, CurveWithAHugeCountWritesTheLandingPairs) {
    SCRresetState();
    ASSERT_NE(SCRcharAlloc(5), nullptr);
    ASSERT_NE(TBLalloc(4, 0, 8, std::vector<int32_t>{8}), nullptr);
    auto pair = [&](int32_t i) {
        const uint8_t* p = TBLelementPtr(4, std::vector<int32_t>{i});
        float f;
        const uint32_t bits = gsx::readLE32(p);
        std::memcpy(&f, &bits, 4);
        return f;
    };
    // Four passes of N values; the ends of each pass (r = 4 values) ease in and out.
    const int32_t count = 2147483647, N = count / 4, r = 4;
    const float A = 1.0f, q = 1.0f / (A + 1.4142135f);
    auto eased = [&](int32_t t) { return ((1.0f - q) * std::sin(float(t) * 1.5707963f / float(r)) + q) * A; };
    const std::vector<int32_t> args = {5, 100, r};
    // The first pass takes pairs -N to -1, all outside the table. The second therefore shows its
    // rising end in pairs 0 to 3 and the level A from 4 on.
    TBLwriteCurve(4, 16, -N, count, args);  // the second pass starts at pair 0
    for (int32_t i = 0; i < r; ++i) EXPECT_FLOAT_EQ(pair(i), eased(i)) << i;
    for (int32_t i = r; i < 8; ++i) EXPECT_FLOAT_EQ(pair(i), A) << i;
    // The fourth pass ends at step 4 * N - 1, which is pair 2, so its falling end shows there as
    // eased(3), eased(2) and eased(1). The count is 4 * N + 3, and the three steps left over write
    // nothing: pair 3 still holds eased(3) from the first call.
    TBLwriteCurve(4, 16, -4 * N + 3, count, args);  // only the last three values of the last pass land
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(pair(i), eased(3 - i)) << i;
    EXPECT_FLOAT_EQ(pair(3), eased(3));
    SCRresetState();
}

TEST_F(DataTables, HugeShapesAreRefusedNotFilled) {
    write("one.txt", "1\n");
    int32_t dims[2] = {1000000000, -1};
    EXPECT_EQ(TBLloadText(7, "one.txt", 0, "%d", dims), nullptr);  // would pad with a billion copies
    // The span covers four characters without the terminating zero, so the parser has to stop at
    // the length it is given.
    const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>("x\ny\n"), 4);
    const TableText t = TBLparseText(text, "%99999999s");
    EXPECT_EQ(t.recordBytes, 65536);  // a text field's size is bounded
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(DataTables, MissingFileAndEmptyTextGiveNoTable) {
    int32_t dims[1] = {-1};
    EXPECT_EQ(TBLloadText(6, "nothing.txt", 0, "%d", dims), nullptr);
    write("empty.txt", "// only a comment\n\n");
    EXPECT_EQ(TBLloadText(6, "empty.txt", 0, "%d", dims), nullptr);
    // A failed load leaves the caller's open dimension at -1, so the same array can be used for
    // another try.
    EXPECT_EQ(dims[0], -1);
    EXPECT_EQ(gScript.dataTables[6].data(), nullptr);
}

}  // namespace
