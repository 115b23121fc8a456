// Particle chips: spawning, the same-pass rule, freeing, the visibility push and the motion chain.
#include <gtest/gtest.h>

#include <random>

#include "effects_fixture.h"
#include "graphics/chips.h"
#include "graphics/graphics_state.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/script_state.h"

namespace {

using effectsfx::Effects;

int32_t particles() {
    int32_t n = 0;
    for (int32_t i = 1; i <= kChipRecords; ++i)
        n += gGraphics.chips[size_t(i)].w[0] != 0 && gGraphics.chips[size_t(i)].w[1] != i;
    return n;
}
int32_t chars() {
    int32_t n = 0;
    for (int32_t i = 0; i < 1500; ++i) n += SCRcharAt(i) != nullptr;
    return n;
}

TEST_F(Effects, IntervalOneTwoPerSpawnAddsTwoAFrame) {
    SYSseedRandom(1);
    const int32_t e = CHIPcreate(0, 0, 1, 1500, 0, 65536);
    ASSERT_EQ(e, 1);
    gGraphics.chips[1].w[5] = 2;
    // Wide world bounds: nothing leaves.
    for (int i = 26; i <= 31; ++i) gGraphics.chips[1].w[i] = i % 2 ? 1 << 28 : -(1 << 28);
    for (int frame = 1; frame <= 5; ++frame) {
        CHIPupdateAll();
        EXPECT_EQ(particles(), 2 * frame);
    }
    for (int i = 0; i < 10; ++i) CHIPupdateAll();
    EXPECT_EQ(particles(), 30);
    EXPECT_EQ(chars(), 30);
    EXPECT_EQ(gGraphics.chipLiveCount, 31);
}

TEST_F(Effects, SpawnsAboveTheEmitterAreUpdatedInTheSamePass) {
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(CHIPcreate(-1, 0, 0, 0, 0, 0), i);
    ASSERT_EQ(CHIPcreate(0, 0, 1, 100, 0, 65536), 5);
    for (int i = 6; i <= 9; ++i) ASSERT_EQ(CHIPcreate(-1, 0, 0, 0, 0, 0), i);
    gGraphics.chips[5].w[5] = 1;
    ASSERT_EQ(CHIPfree(3), 1);
    CHIPupdateAll();
    ASSERT_EQ(gGraphics.chips[3].w[1], 5);
    EXPECT_EQ(gGraphics.chips[3].w[49], 768);  // not moved yet
    CHIPupdateAll();
    EXPECT_EQ(gGraphics.chips[3].w[49], 772);  // moved once
    ASSERT_EQ(gGraphics.chips[10].w[1], 5);
    EXPECT_EQ(gGraphics.chips[10].w[49], 772);  // spawned above the emitter: moved in its own pass
}

TEST_F(Effects, DeletingChipsFreesTheirCharacters) {
    const int32_t a = CHIPcreate(0, 0, 1, 100, 0, 65536), b = CHIPcreate(2, 200, 1, 300, 0, 65536);
    for (int i = 0; i < 3; ++i) CHIPupdateAll();
    const int32_t before = particles();
    ASSERT_EQ(before, 12);
    // One particle alone.
    int32_t p = 0;
    for (int32_t i = 1; i <= kChipRecords && !p; ++i)
        if (gGraphics.chips[size_t(i)].w[1] == b && i != b) p = i;
    const int32_t c = gGraphics.chips[size_t(p)].w[10];
    ASSERT_NE(SCRcharAt(c), nullptr);
    EXPECT_EQ(CHIPfree(p), 1);
    EXPECT_EQ(SCRcharAt(c), nullptr);
    EXPECT_EQ(particles(), before - 1);
    EXPECT_EQ(CHIPfree(p), 0);  // no longer in use
    // An emitter and its particles.
    EXPECT_EQ(CHIPfree(a), 1);
    EXPECT_EQ(gGraphics.chips[size_t(a)].w[0], 0);
    EXPECT_EQ(particles(), before - 7);
    EXPECT_EQ(CHIPfree(0), 1);
    EXPECT_EQ(particles(), 0);
    EXPECT_EQ(chars(), 0);
    EXPECT_EQ(gGraphics.chipLiveCount, 0);
    EXPECT_EQ(gGraphics.chipFreeHint, 1);
    EXPECT_EQ(CHIPfree(0), 0);
}

TEST_F(Effects, ChipModeOneFillsTheVisibilityStack) {
    CHIPcreate(0, 0, 1, 100, 0, 65536);
    gGraphics.chipMode = 1;
    for (int i = 0; i < 4; ++i) CHIPupdateAll();
    int32_t seen = 0;
    for (int32_t n = 0; n < 100; ++n)
        if (CharRec* r = SCRcharAt(n)) {
            ++seen;
            EXPECT_EQ(r->visDepth, 3);
            EXPECT_EQ(r->shown, 0);
        }
    EXPECT_GT(seen, 0);
}

TEST_F(Effects, ParticlesWithoutACharacterStepAreFreed) {
    const int32_t e = CHIPcreate(0, 0, 0, 100, 0, 65536);
    CHIPupdateAll();
    EXPECT_EQ(particles(), 0);
    EXPECT_EQ(gGraphics.chipLiveCount, 1);
    // A range past the table reaches character 1,499 at most, never the main task.
    gGraphics.chips[size_t(e)].w[11] = 1498, gGraphics.chips[size_t(e)].w[12] = 1,
    gGraphics.chips[size_t(e)].w[13] = 5000;
    for (int i = 0; i < 3; ++i) CHIPupdateAll();
    EXPECT_EQ(particles(), 2);
    EXPECT_EQ(SCRcharAt(1500), nullptr);
    // Handler indices outside the table are none.
    gGraphics.chips[size_t(e)].w[7] = 77;
    CHIPupdateAll();
    EXPECT_LE(particles(), 2);
}

TEST_F(Effects, AFullRangeStillGivesACharacterFreedOrAddedLater) {
    const int32_t e = CHIPcreate(0, 10, 1, 12, 0, 65536);
    for (int i = 26; i <= 31; ++i) gGraphics.chips[size_t(e)].w[i] = i % 2 ? 1 << 28 : -(1 << 28);
    for (int i = 0; i < 4; ++i) CHIPupdateAll();
    ASSERT_NE(SCRcharAt(10), nullptr);
    ASSERT_NE(SCRcharAt(11), nullptr);
    EXPECT_EQ(particles(), 2);  // the range is full; the later spawns found nothing
    CHIPupdateAll();
    EXPECT_EQ(particles(), 2);
    // A character of the range freed by someone else is found by the next spawn.
    SCRcharFree(11);
    CHIPupdateAll();
    EXPECT_NE(SCRcharAt(11), nullptr);
    // So is a number the range grows to, and one before where the search last started.
    gGraphics.chips[size_t(e)].w[13] = 13;
    CHIPupdateAll();
    EXPECT_NE(SCRcharAt(12), nullptr);
    SCRcharFree(10);
    CHIPupdateAll();
    EXPECT_NE(SCRcharAt(10), nullptr);
}

// The motion chain written out again, one axis at a time.
struct Model {
    std::array<int64_t, 102> w{};
    static int64_t term(int64_t r, uint32_t byte, int32_t a, int32_t b, int32_t c) {
        const int32_t angle[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            if (byte & (4u << (2 * k))) r = (r * SYScos16(angle[k])) >> 16;
            if (byte & (8u << (2 * k))) r = (r * SYSsin16(angle[k])) >> 16;
        }
        return int32_t(r);
    }
    static uint32_t axis(int64_t word, int i) { return uint32_t(word) >> (8 * i) & 0xFF; }
    void step(const std::array<int64_t, 102>& e) {
        w[62] += w[82];
        for (int i = 0; i < 3; ++i) {
            w[56 + i] += w[76 + i] + e[90 + i];
            w[59 + i] += w[79 + i];
            if (axis(w[75], i) & 0xFC)
                w[56 + i] += term(w[82], axis(w[75], i), int32_t(w[79]), int32_t(w[80]), int32_t(w[81]));
        }
        w[49] += w[62];
        for (int i = 0; i < 3; ++i) {
            w[43 + i] += w[56 + i] + e[70 + i];
            w[46 + i] += w[59 + i];
            if (axis(w[55], i) & 0xFC)
                w[43 + i] += term(w[62], axis(w[55], i), int32_t(w[59]), int32_t(w[60]), int32_t(w[61]));
        }
        for (int i = 0; i < 3; ++i) {
            w[39 + i] = w[43 + i] + e[50 + i];
            if (axis(w[42], i) & 0xFC)
                w[39 + i] += term(w[49], axis(w[42], i), int32_t(w[46]), int32_t(w[47]), int32_t(w[48]));
        }
    }
};

TEST_F(Effects, MotionChainAgainstAModel) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int32_t> small(-3000, 3000), angle(0, 65535);
    std::uniform_int_distribution<uint32_t> bytes(0, 0xFFFFFF);
    for (int round = 0; round < 50; ++round) {
        CHIPreset();
        const int32_t e = CHIPallocRec(0), p = CHIPallocRec(e);
        ASSERT_EQ(p, 2);
        Model m;
        std::array<int64_t, 102> ew{};
        for (int i = 0; i < 102; ++i) {
            gGraphics.chips[size_t(e)].w[i] = (i == 0 || i == 1) ? e : small(rng);
            ew[size_t(i)] = gGraphics.chips[size_t(e)].w[i];
        }
        for (int i = 2; i < 102; ++i) gGraphics.chips[size_t(p)].w[i] = small(rng);
        for (int w : {46, 47, 48, 59, 60, 61, 79, 80, 81}) gGraphics.chips[size_t(p)].w[w] = angle(rng);
        for (int w : {42, 55, 75}) gGraphics.chips[size_t(p)].w[w] = int32_t(bytes(rng));
        for (int w : {63, 64, 65, 66, 67, 68, 69, 83, 84, 85, 86, 87, 88, 89}) gGraphics.chips[size_t(p)].w[w] = 0;
        gGraphics.chips[size_t(p)].w[49] = 200000;  // a long radius: the products pass 32 bits
        for (int i = 0; i < 102; ++i) m.w[size_t(i)] = gGraphics.chips[size_t(p)].w[i];
        for (int s = 0; s < 5; ++s) {
            CHIPmove(p);
            m.step(ew);
            for (int i : {39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 56, 57, 58, 59, 60, 61, 62})
                ASSERT_EQ(gGraphics.chips[size_t(p)].w[i], int32_t(m.w[size_t(i)]))
                    << "round " << round << " step " << s << " word " << i;
            for (auto& v : m.w) v = int32_t(v);
        }
    }
}

TEST_F(Effects, ResetClearsEveryRecordHandedOutAndStartsNumberingAgain) {
    for (int32_t i = 1; i <= 300; ++i) ASSERT_EQ(CHIPallocRec(0), i);
    for (int32_t n : {1, 150, 300})
        for (int32_t w = 0; w < kChipWords; ++w) gGraphics.chips[size_t(n)].w[w] = n + w + 1;
    CHIPreset();
    int32_t written = 0;
    for (const ChipRec& r : gGraphics.chips)
        for (int32_t v : r.w) written += v != 0;
    EXPECT_EQ(written, 0);
    EXPECT_EQ(gGraphics.chipLiveCount, 0);
    // Numbering starts again, and a record handed out after the reset is walked: it spawns.
    ASSERT_EQ(CHIPcreate(0, 0, 1, 1500, 0, 65536), 1);
    gGraphics.chips[1].w[5] = 2;
    for (int i = 26; i <= 31; ++i) gGraphics.chips[1].w[i] = i % 2 ? 1 << 28 : -(1 << 28);
    CHIPupdateAll();
    EXPECT_EQ(gGraphics.chipLiveCount, 3);
}

// The walk to the next free record steps over blocks it has seen live; whatever frees
// records or writes their keys in between, it lands where a walk of every record would.
TEST_F(Effects, TheNextFreeRecordIsTheFirstWithoutAKeyAfterTheOneHandedOut) {
    std::mt19937 rng(7);
    auto below = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    int32_t checked = 0;
    for (int step = 0; step < 20000; ++step) {
        const int32_t op = below(10), n = 1 + below(400);
        if (op < 6) {
            const int32_t got = CHIPallocRec(1 + below(400));
            if (got == 0) continue;
            int32_t want = got;
            while (want <= kChipRecords && gGraphics.chips[size_t(want)].w[1] > 0) ++want;
            ASSERT_EQ(gGraphics.chipFreeHint, want) << "step " << step << ", record " << got;
            ++checked;
        } else if (op < 9) {
            CHIPfree(n);
        } else {
            // ChipPrm's write of a key, to none or to another record's: only a record in use
            // takes one, so every record above the highest handed out stays all zeros.
            if (gGraphics.chips[size_t(n)].w[1] < 1) continue;
            gGraphics.chips[size_t(n)].w[1] = below(3) - 1;
            CHIPkeyWritten(n);
        }
        if (gGraphics.chipLiveCount > 380) CHIPreset();
    }
    EXPECT_GT(checked, 10000);
}

// A spawn whose first handler fails leaves only its shape's five random draws and the record
// it took cleared: whether the handler ran or was known to fail, the counts, the next free
// record, the characters and the random numbers are as a spawn that ran would leave them.
TEST_F(Effects, FailingSpawnsLeaveTheirDrawsAndAClearedRecord) {
    const struct {
        const char* what;
        int32_t handler, step;
    } cases[] = {
        {"the sprite handler on a full range", 2, 1},
        {"the spark handler on a full range", 3, 1},
        {"the sprite handler without a step", 2, 0},
        {"no handler", 0, 1},
        {"an update handler", 8, 1},
        {"a handler past the table", 77, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHIPreset();
        SCRresetState();
        SCRcharAlloc(10), SCRcharAlloc(11);
        ASSERT_EQ(CHIPcreate(0, 10, 1, 12, 0, 65536), 1);
        gGraphics.chips[1].w[5] = 2, gGraphics.chips[1].w[7] = c.handler, gGraphics.chips[1].w[12] = c.step;
        // Record 3 lost its key (as ChipPrm can do): it counts as free but holds words a spawn
        // overwrites, and is the next one handed out.
        ASSERT_EQ(CHIPallocRec(0), 2);
        ASSERT_EQ(CHIPallocRec(0), 3);
        gGraphics.chips[3].w[1] = 0, gGraphics.chips[3].w[50] = 9, gGraphics.chips[3].w[10] = 11;
        CHIPkeyWritten(3);
        CHIPfree(2);
        ASSERT_EQ(CHIPallocRec(0), 2);
        ASSERT_EQ(gGraphics.chipFreeHint, 3);
        SYSseedRandom(12345);
        for (int frame = 0; frame < 3; ++frame) CHIPupdateAll();
        const uint32_t after = gPlatform.randState;
        SYSseedRandom(12345);
        for (int draw = 0; draw < 6 * 5; ++draw) SYSrandom(1);
        EXPECT_EQ(after, gPlatform.randState);
        for (int32_t w = 0; w < kChipWords; ++w) ASSERT_EQ(gGraphics.chips[3].w[w], 0) << "word " << w;
        EXPECT_EQ(gGraphics.chipFreeHint, 3);
        EXPECT_EQ(gGraphics.chipLiveCount, 3);  // record 3 lost its key, not its count
        EXPECT_EQ(chars(), 2);
        EXPECT_NE(SCRcharAt(11), nullptr);
    }
}

// Word 7 = 1 makes every spawn a chain: each link spawns the next from itself with the same
// shape until no record is free, then every link fails. It leaves each link's five draws and
// every free record cleared; a chain again with no record taken or freed since makes none.
TEST_F(Effects, ASpawnChainTakesEveryFreeRecordAndLeavesThemCleared) {
    ASSERT_EQ(CHIPcreate(0, 0, 1, 1500, 0, 65536), 1);
    gGraphics.chips[1].w[5] = 2, gGraphics.chips[1].w[7] = 1;
    for (int32_t i = 2; i <= 4000; ++i) ASSERT_EQ(CHIPallocRec(0), i);
    for (int32_t i = 6; i < 4000; ++i) CHIPfree(i);
    CHIPfree(4);
    // No key: free, with words a spawn overwrites.
    gGraphics.chips[4].w[0] = 4, gGraphics.chips[4].w[50] = 9;
    gGraphics.chips[4000].w[60] = 7, gGraphics.chips[4000].w[1] = 0;
    CHIPkeyWritten(4000);
    const int32_t free = kChipRecords - 4;
    auto drawsOf = [](uint32_t seed, int32_t n) {
        SYSseedRandom(seed);
        for (int32_t i = 0; i < n; ++i) SYSrandom(1);
        return gPlatform.randState;
    };
    SYSseedRandom(99);
    CHIPupdateAll();  // two chains: the second takes the same records again
    const uint32_t afterTwo = gPlatform.randState;
    EXPECT_EQ(afterTwo, drawsOf(99, 5 * free));
    for (int32_t n : {4, 4000})
        for (int32_t w = 0; w < kChipWords; ++w) ASSERT_EQ(gGraphics.chips[size_t(n)].w[w], 0) << n << " word " << w;
    EXPECT_EQ(gGraphics.chipFreeHint, 4);
    EXPECT_EQ(gGraphics.chipLiveCount, 5);  // record 4,000 lost its key, not its count
    EXPECT_EQ(particles(), 0);
    // A record freed: the chains have one link more, and draw again; a length of more than
    // 65,536 is two draws.
    CHIPfree(3);
    gGraphics.chips[1].w[37] = 1 << 20;
    SYSseedRandom(5);
    CHIPupdateAll();
    const uint32_t afterFree = gPlatform.randState;
    EXPECT_EQ(afterFree, drawsOf(5, 6 * (free + 1)));
    EXPECT_EQ(gGraphics.chipFreeHint, 3);
    EXPECT_EQ(gGraphics.chipLiveCount, 4);
}

TEST(ChipTerm, SixtyFourBitIntermediates) {
    // 0x4: cos 0 = 1.0 in 16.16; 2^30 * 65536 needs 64 bits before the shift.
    EXPECT_EQ(CHIPterm(1 << 30, 0x4, 0, 0, 0), 1 << 30);
    EXPECT_EQ(CHIPterm(1 << 30, 0x4 | 0x10 | 0x40, 0, 0, 0), 1 << 30);
    EXPECT_EQ(CHIPterm(12345, 0x8, 0, 0, 0), 0);
    EXPECT_EQ(CHIPterm(-4096, 0x20, 0, 16384, 0), -4096);
}

}  // namespace

namespace {
TEST_F(Effects, FourEmittersFillTheirRanges) {
    for (int32_t e = 0; e < 4; ++e) {
        const int32_t n = CHIPcreate(0, e * 375, 1, e * 375 + 375, 0, 65536);
        gGraphics.chips[size_t(n)].w[5] = 1;
        for (int i = 26; i <= 31; ++i) gGraphics.chips[size_t(n)].w[i] = i % 2 ? 1 << 29 : -(1 << 29);
    }
    for (int i = 0; i < 400 && gGraphics.chipLiveCount < 1504; ++i) CHIPupdateAll();
    EXPECT_EQ(gGraphics.chipLiveCount, 1504);
    EXPECT_EQ(chars(), 1500);
}
}  // namespace
