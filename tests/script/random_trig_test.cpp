// Random generators and the fixed-point tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "common/path.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"

namespace {

// Checks the engine's random generators and fixed-point trigonometry against references computed
// independently in the tests. The generator tests step a reference beside the engine's shared
// state, so both must draw equally often and in the same order. The trigonometry tests use 65536
// angle units to a turn and 65536 as 1.0.
TEST(Random, MersenneTwisterMatchesTheStandardOne) {
    SYSmtSeed(5489u);  // what an unseeded generator uses
    std::mt19937 ref(5489u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(SYSmtNext(), ref()) << i;
    SYSmtSeedCount(0xDEADBEEFu);
    std::mt19937 ref2(0xDEADBEEFu);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(SYSmtRandom(1000u), ref2() % 1000u) << i;
    EXPECT_EQ(SYSmtRandom(0), 0u);
}

// The fast generator written out from its definition.
struct RefLcg {
    uint32_t s;
    // The mixed value is written back to s, so it is both the output and the next state. That is
    // why r.s can be compared with randState directly.
    uint32_t next() {
        s = s * 1103515245u + 12345u;
        s ^= s >> 11;
        s ^= (s << 7) & 0x9D2C5680u;
        s ^= (s << 15) & 0xEFC60000u;
        s ^= s >> 18;
        return s;
    }
};

TEST(Random, FastGeneratorSequence) {
    SYSseedRandom(12345u);
    RefLcg r{12345u};
    for (uint32_t n : {1u, 2u, 7u, 100u, 65535u, 65536u, 3u}) {
        const uint32_t s = r.next();
        EXPECT_EQ(SYSrandom(n), (s >> 16) % n) << n;
    }
    // Above 65,536 two numbers are drawn.
    const uint32_t hi = r.next() & 0xFFFF0000u;
    const uint32_t lo = (r.next() >> 16) % 65536u;
    EXPECT_EQ(SYSrandom(100000u), (hi + lo) % 100000u);
    // 0 gives 0 and still advances; 1 always gives 0.
    EXPECT_EQ(SYSrandom(0), 0u);
    // Steps the reference for the draw SYSrandom(0) made; without it the states below would differ
    // by one step.
    r.next();
    EXPECT_EQ(gPlatform.randState, r.s);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(SYSrandom(1), 0u);
}

TEST(Trig, CosineTableWithinItsDefinition) {
    // Pi/2 rounded to single precision, slightly above the true value. The cast below truncates: i
    // = 2048 gives 46340.95, stored as 46340.
    const long double h = static_cast<long double>(1.5707963705062866);
    for (int i = 0; i < 4096; ++i) {
        const int32_t want = i == 0 ? 65536 : int32_t(std::cos(i * h / 4096.0L) * 65536.0L);
        ASSERT_EQ(SYScos16(i * 4), want) << i;
        // Against the true cosine: the table's angle steps are 4 units.
        const long double truth = std::cos(i * 4 * 2.0L * 3.14159265358979323846L / 65536.0L) * 65536.0L;
        EXPECT_LE(std::fabs(double(truth - SYScos16(i * 4))), 2.0) << i;
    }
    struct Case {
        int32_t angle, cos;
    } cases[] = {{0, 65536}, {0x4000, 0}, {0x8000, -65536}, {0xC000, 0}, {0x10000, 65536}, {3, 65536}, {-0x4000, 0}};
    // Angle 3 shares entry 0 because the low two bits are dropped; negative angles and 0x10000
    // wrap around the turn.
    for (const auto& c : cases) EXPECT_EQ(SYScos16(c.angle), c.cos) << c.angle;
    EXPECT_EQ(SYSsin16(0x4000), 65536);
    EXPECT_EQ(SYSsin16(0), 0);
    EXPECT_EQ(SYSsin16(0xC000), -65536);
    for (int32_t a = 0; a < 0x10000; a += 97) EXPECT_EQ(SYScos16(a), -SYScos16(a + 0x8000)) << a;
}

TEST(Trig, AngleAndLength) {
    struct Case {
        int32_t x, y, angle, length;
    } cases[] = {
        {0, 256, 16384, 65536}, {-256, 0, 32768, 65536}, {0, -1, 49152, 256},
        {1000, 0, 0, 256000},   {3, 4, 9672, 1280},      {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a result left unwritten fails.
        int32_t a = -1, l = -1;
        SYSatan2Dist(&a, &l, c.x, c.y);
        EXPECT_EQ(a, c.angle) << c.x << "," << c.y;
        EXPECT_EQ(l, c.length) << c.x << "," << c.y;
    }
    // Extremes end and stay in range; the angle of a large vector matches its direction.
    int32_t a = -1;
    // Both components equal and negative point to 225 degrees: 225 / 360 * 65536 = 40960.
    SYSatan2Dist(&a, nullptr, INT32_MIN, INT32_MIN);
    EXPECT_NEAR(a, 40960, 16);
    SYSatan2Dist(&a, nullptr, INT32_MAX, 1);
    EXPECT_EQ(a, 0);
    SYSatan2Dist(nullptr, nullptr, 5, 5);
}

TEST(Trig, PathSeparators) {
    char p[] = "Graph/a:b";
    STRpathSeparators(p);
    EXPECT_STREQ(p, "Graph\\a\\b");
}

}  // namespace
