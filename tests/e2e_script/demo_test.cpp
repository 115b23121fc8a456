// The bundled demo game runs headless: its start script loads its data table and counts frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testkit/testkit.h"

namespace {

int32_t word(const std::string& b, size_t i) {
    return int32_t(uint32_t(uint8_t(b[4 * i])) | uint32_t(uint8_t(b[4 * i + 1])) << 8 |
                   uint32_t(uint8_t(b[4 * i + 2])) << 16 | uint32_t(uint8_t(b[4 * i + 3])) << 24);
}

TEST(Demo, RunsAndLoadsItsDataTable) {
    testkit::TempDir out;
    const auto vars = out / "vars.bin";
    const auto r =
        testkit::run("'" + testkit::builtProgram("gsx").string() + "' '" + (testkit::builtProgram("demo")).string() +
                     "' --headless --frames 5 --dump-vars '" + vars.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string b = testkit::readFile(vars);
    ASSERT_EQ(b.size(), 20000u);
    EXPECT_EQ(word(b, 201), 3);       // records in Dat/demo_table.txt
    EXPECT_EQ(word(b, 202), 300);     // the value of its last record
    EXPECT_EQ(word(b, 200), 62 + 5);  // the settle run's frames and one a pass after it
}

}  // namespace
