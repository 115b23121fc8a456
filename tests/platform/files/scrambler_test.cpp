/*
 * Checks the block scrambler against a second, plain implementation of its transform, then its
 * trailer check, buffer limits and key setup. A scrambled block is the data padded with zeros to
 * whole words, then a trailer of two words, the data length and key 2, all transformed under key
 * 1. Unscrambling takes the block size in its length argument and hands back the data length, or
 * fails and leaves that argument as it was. Keys live in the global gPlatform, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/le.h"
#include "platform/files/scramble_settings.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"

namespace {

class Scrambler : public ::testing::Test {
protected:
    void SetUp() override {
        FPKinitScrambler();
        FPKsetKey(0x12345678);
    }
    void TearDown() override { FPKinitScrambler(); }
};

// The transform written out plainly from its formulas, word by word from the end.
std::vector<uint8_t> referenceScramble(std::vector<uint8_t> b, uint32_t key1) {
    using namespace product;
    // Only key 1 drives the transform; key 2 matters just as the last word of the data. The size
    // must be a multiple of 4 and at least 4.
    uint32_t s = key1, e = uint32_t(b.size() - 4) + key1;
    for (size_t off = b.size(); off >= 4; off -= 4) {
        const uint32_t w = gsx::readLE32(&b[off - 4]);
        gsx::writeLE32(&b[off - 4], (s ^ w) + e);
        // Both halves use the old s, and w is the word before scrambling. The trailer goes first,
        // so its length and key 2 affect every word before it.
        s = ((s + e) << kScrambleShift) ^ ((s - w) >> kScrambleShift);
        e -= kScrambleStep;
    }
    return b;
}

TEST_F(Scrambler, SizesAndRoundTrips) {
    std::mt19937 rng(7);
    for (uint32_t len : {0u, 1u, 4u, 5u, 8u, 63u, 1000u}) {
        std::vector<uint8_t> plain(len);
        for (auto& c : plain) c = uint8_t(rng());
        std::vector<uint8_t> block = plain;
        ASSERT_EQ(FPKscramble(block), 1);
        // Rounded up to whole words plus 8 for the trailer: 0 gives 8, 5 gives 16, 63 gives 72.
        EXPECT_EQ(block.size(), ((len + 3) / 4) * 4 + 8) << len;
        // The image is the plain transform of data, zero padding and trailer (L, key 2).
        std::vector<uint8_t> expect = plain;
        expect.resize(((len + 3) / 4) * 4 + 8, 0);
        gsx::writeLE32(&expect[expect.size() - 8], len);
        gsx::writeLE32(&expect[expect.size() - 4], gPlatform.scrambleKeys[1].key);
        EXPECT_EQ(block, referenceScramble(expect, 0x12345678)) << len;
        uint32_t n = uint32_t(block.size());
        ASSERT_EQ(FPKunscramble(block.data(), n), 1);
        EXPECT_EQ(n, len);
        // The block keeps its scrambled size, so only the first n bytes are data.
        EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + n), plain);
    }
}

TEST_F(Scrambler, KeyTwoChangesTheImageButNotTheData) {
    const std::vector<uint8_t> plain = {'s', 'a', 'v', 'e', 'd', 'a', 't', 'a'};
    FPKsetKeyMode2(0);
    FPKsetKey2(1);
    auto a = plain;
    FPKscramble(a);
    FPKsetKey2(2);
    auto b = plain;
    FPKscramble(b);
    EXPECT_NE(a, b);
    // Key 2 is still 2 here, yet the image made with 1 opens as well: reading does not compare the
    // stored key 2 with the current one.
    for (auto* v : {&a, &b}) {
        uint32_t n = uint32_t(v->size());
        ASSERT_EQ(FPKunscramble(v->data(), n), 1);
        EXPECT_EQ(std::vector<uint8_t>(v->begin(), v->begin() + n), plain);
    }
}

TEST_F(Scrambler, WrongKeyAndLyingTrailersFailTheCheck) {
    auto block = std::vector<uint8_t>(40, 'x');
    FPKscramble(block);
    FPKsetKey(0x12345679);
    uint32_t n = uint32_t(block.size());
    EXPECT_EQ(FPKunscramble(block.data(), n), 0);
    EXPECT_EQ(n, block.size());

    // Trailers whose length word lies: bigger than the block, and one that only fits in 32-bit
    // arithmetic (0xFFFFFFFF padded plus 8 wraps round to 8).
    FPKsetKey(0x12345678);
    struct Case {
        size_t blockSize;
        uint32_t storedLength;
    } cases[] = {{12, 100}, {8, 0xFFFFFFFF}, {8, 0xFFFFFFFC}, {16, 3}};
    // The images come from the reference, since FPKscramble would write a true length. In the last
    // case 3 pads to 4, plus 8 is 12, not 16: the length must account for the whole block, not
    // merely fit in it.
    for (const auto& c : cases) {
        std::vector<uint8_t> plain(c.blockSize, 0);
        gsx::writeLE32(&plain[c.blockSize - 8], c.storedLength);
        auto img = referenceScramble(plain, 0x12345678);
        uint32_t len = uint32_t(img.size());
        EXPECT_EQ(FPKunscramble(img.data(), len), 0) << c.storedLength;
        EXPECT_EQ(len, c.blockSize);
    }
    // 0, 4 and 7 are too short for the trailer, and 13 is no whole number of words.
    for (uint32_t bad : {0u, 4u, 7u, 13u}) {
        std::vector<uint8_t> b(16, 0);
        uint32_t len = bad;
        EXPECT_EQ(FPKunscramble(b.data(), len), 0) << bad;
        EXPECT_EQ(b, std::vector<uint8_t>(16, 0)) << "a refused length leaves the block alone";
    }
}

TEST_F(Scrambler, BufferMustHoldTheScrambledSize) {
    uint8_t buf[16] = {1, 2, 3, 4, 5};
    uint32_t len = 5;
    // Five bytes need 8 + 8 = 16, so 15 is refused with data and length untouched.
    EXPECT_EQ(FPKscramble(buf, 15, len), 0);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(FPKscramble(buf, 16, len), 1);
    EXPECT_EQ(len, 16u);
}

TEST_F(Scrambler, KeyModes) {
    EXPECT_EQ(FPKsetKeyMode(-1), 0);
    EXPECT_EQ(FPKsetKeyMode2(-1), 1);
    EXPECT_EQ(FPKsetKeyMode(7), 0);
    EXPECT_EQ(FPKsetKeyMode(1), 1);
    // In mode 1 the key comes from the name and the number 99 has no effect.
    FPKsetKey(99, "abcdefghijklXYZ");
    const uint32_t h = gPlatform.scrambleKeys[0].key;
    EXPECT_EQ(h, FPKhashName("abcdefghijkl"));  // only the first 12 bytes count
    EXPECT_NE(h, FPKhashName("abcdefghijkm"));
    // The hash formula, by hand for one byte: h = c - H0 * (c + M) + A.
    EXPECT_EQ(FPKhashName("a"),
              uint32_t('a' - product::kScrambleHashStart * ('a' + product::kScrambleMul) + product::kScrambleAdd));
    // Bytes above 0x7F are taken as signed.
    EXPECT_EQ(FPKhashName("\x81"),
              uint32_t(-127 - product::kScrambleHashStart * (uint32_t(-127) + product::kScrambleMul) +
                       product::kScrambleAdd));
    // In mode 0 the number itself becomes the key.
    FPKsetKeyMode(0);
    FPKsetKey(42);
    EXPECT_EQ(gPlatform.scrambleKeys[0].key, 42u);

    SYSsetupScramblerKeys();
    EXPECT_EQ(gPlatform.scrambleKeys[0].mode, 0);
    EXPECT_EQ(gPlatform.scrambleKeys[0].key, FPKarchiveKey());
    EXPECT_EQ(gPlatform.scrambleKeys[1].mode, 2);
}

}  // namespace
