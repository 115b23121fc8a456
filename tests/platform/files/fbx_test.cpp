#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/fbx.h"

namespace {

std::vector<uint8_t> image(uint32_t unpacked, std::vector<uint8_t> body, uint8_t version = 1) {
    std::vector<uint8_t> v = {'F', 'B', 'X', version, 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    gsx::writeLE32(v.data() + 12, unpacked);
    for (uint8_t b : body) v.push_back(b);
    return v;
}

// Decodes into a buffer with guard bytes after the unpacked size; "!" on failure.
std::string decode(const std::vector<uint8_t>& img) {
    const uint32_t u = FPKfbxSize(img);
    std::vector<uint8_t> out(size_t(u) + 64, 0xEE);
    if (!FPKfbxDecode({out.data(), u}, img)) return "!";
    for (size_t i = u; i < out.size(); ++i)
        if (out[i] != 0xEE) return "overrun";
    return std::string(out.begin(), out.begin() + u);
}

// Tag bytes hold four 2-bit codes, lowest first; 0xC0 is an end marker skipping nothing.
TEST(Fbx, HandWorkedVectors) {
    const std::string long258 = std::string(258, 'L');
    std::vector<uint8_t> longLit = {0x0F, 0x00, 0x00};
    for (char c : long258 + "\xC0\x03\xC0") longLit.push_back(uint8_t(c));
    struct Case {
        const char* what;
        std::vector<uint8_t> img;
        std::string out;
    } cases[] = {
        {"unpacked size 0 decodes nothing", image(0, {}), ""},
        // 'A', then back reference distance 1 length 35: w = 0x001F.
        {"run from distance 1", image(36, {0x38, 0x41, 0x00, 0x1F, 0xC0, 0x03, 0xC0}), std::string(36, 'A')},
        // code 1 with n = 0 copies 2 bytes; the marker skips 5 bytes, then a fresh tag.
        {"short literal and skipped bytes", image(2, {0x0D, 0x00, 'x', 'y', 0xC5, 9, 9, 9, 9, 9, 0x03, 0xC0}), "xy"},
        {"long literal of 258", image(258, longLit), long258},
        // 'x', then code 3 with c = 0x40, w = 0: length 36, distance 1.
        {"long back reference", image(37, {0x3C, 'x', 0x40, 0x00, 0x00, 0xC0, 0x03, 0xC0}), std::string(37, 'x')},
        // Block 1 gives "ab"; block 2 refers back into it (distance 2, length 4).
        {"second block reaches into the first",
         image(6, {0x0C, 'a', 0xC0, 0x0C, 'b', 0xC0, 0x03, 0xC0, 0x0E, 0x00, 0x20, 0xC0, 0x03, 0xC0}), "ababab"},
        // lit, marker, no-op, marker: the no-op does not break the pair, so the block ends
        // and the bytes after it are never read.
        {"no-op between the two markers", image(1, {0x0C, 'z', 0xC0, 0x0F, 0x80, 0xC0, 0x02, 0xFF, 0xFF}), "z"},
        // A marker, a literal, a marker: the literal reset the count, so the block goes on and
        // meets a back reference past the output's end: corrupt.
        {"a literal resets the marker count", image(1, {0x03, 0xC0, 0x0C, 'a', 0xC0, 0x02, 0x00, 0x00}), "!"},
        {"version 2 is refused", image(1, {0x00, 'a', 0xC0, 0x03, 0xC0}, 2), "!"},
        {"back reference before the start", image(4, {0x02, 0x00, 0x20}), "!"},
        {"body ends early", image(36, {0x38, 0x41, 0x00}), "!"},
        {"unpacked size larger than the body gives", image(100, {0x38, 0x41, 0x00, 0x1F, 0xC0, 0x03, 0xC0}), "!"},
        {"unpacked size smaller than the body writes", image(10, {0x38, 0x41, 0x00, 0x1F, 0xC0, 0x03, 0xC0}), "!"},
        {"literal longer than the input", image(300, {0x0F, 0x00, 0x10, 'a', 'b'}), "!"},
        {"skip count past the input", image(1, {0x0C, 'a', 0xFF}), "a"},  // output complete: the tail is not needed
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.img), c.out) << c.what;
}

// Every short back reference's distance and length, with and without output left after it,
// against the byte-by-byte copy: the wide copies must repeat what was just written.
TEST(Fbx, ShortBackReferencesRepeatWhatWasJustWritten) {
    for (uint32_t dist = 1; dist <= 40; ++dist)
        for (uint32_t len = 4; len <= 35; ++len)
            for (uint32_t slack : {0u, 2u, 7u, 15u, 16u, 20u, 40u}) {
                std::string want;
                for (int k = 0; k < 40; ++k) want += char('a' + k % 26 + (k / 26) * 6);
                for (uint32_t k = 0; k < len; ++k) want += want[want.size() - dist];
                // A literal of 40, the reference, a literal of slack bytes, two end markers.
                const uint32_t w = (dist - 1) << 5 | (len - 4);
                std::vector<uint8_t> body = {uint8_t(slack ? 0xD9 : 0xF9), 38};
                for (size_t k = 0; k + len < want.size(); ++k) body.push_back(uint8_t(want[k]));
                body.push_back(uint8_t(w >> 8)), body.push_back(uint8_t(w));
                if (slack) {
                    body.push_back(uint8_t(slack - 2));
                    for (uint32_t k = 0; k < slack; ++k)
                        want += char('0' + k % 10), body.push_back(uint8_t('0' + k % 10));
                    body.insert(body.end(), {0xC0, 0x03, 0xC0});
                } else {
                    body.insert(body.end(), {0xC0, 0xC0});
                }
                ASSERT_EQ(decode(image(uint32_t(want.size()), body)), want) << dist << " " << len << " " << slack;
            }
}

TEST(Fbx, HeaderChecks) {
    EXPECT_EQ(FPKfbxSize(image(36, {})), 36u);
    EXPECT_EQ(FPKfbxSize(image(36, {}, 2)), 0u);
    auto img = image(5, {});
    img[0] = 'f';
    EXPECT_EQ(FPKfbxSize(img), 0u);
    std::vector<uint8_t> out(8);
    EXPECT_EQ(FPKfbxDecode(out, std::span<const uint8_t>(img.data(), 10)), 0);
    // An output buffer smaller than the unpacked size is refused before anything is written.
    EXPECT_EQ(FPKfbxDecode({out.data(), 4}, image(5, {0x0C, 'a', 0xC0})), 0);
}

TEST(Fbx, EncoderRoundTripsOnRandomData) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        const size_t n = rng() % 70000;
        std::vector<uint8_t> data(n);
        // Mix of noise, runs and repeats so every operation kind appears.
        const int alphabet = 1 + int(rng() % 255);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = rng() % 100;
            if (r < 5 && i > 3000) {
                const size_t d = 1 + rng() % 2048, len = std::min<size_t>(n - i, 1 + rng() % 2500);
                for (size_t k = 0; k < len; ++k, ++i) data[i] = data[i - d];
                --i;
            } else {
                data[i] = uint8_t(rng() % unsigned(alphabet));
            }
        }
        const size_t block = 1 + rng() % 100000;
        const auto img = FBXencode(data, "PNG", block);
        ASSERT_EQ(FPKfbxSize(img), n);
        std::vector<uint8_t> out(n);
        ASSERT_EQ(FPKfbxDecode(out, img), 1) << "round " << round;
        ASSERT_EQ(out, data) << "round " << round;
        // Cut anywhere before the end, the image fails cleanly or still decodes what it holds.
        const size_t cut = kFbxHeaderSize + rng() % (img.size() - kFbxHeaderSize + 1);
        std::vector<uint8_t> out2(n);
        if (FPKfbxDecode(out2, std::span<const uint8_t>(img.data(), cut))) {
            EXPECT_EQ(out2, data);
        }
    }
}

TEST(Fbx, EncoderCompressesRepeats) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "the same line again\n";
    const std::vector<uint8_t> data(text.begin(), text.end());
    const auto img = FBXencode(data, "TXT");
    EXPECT_LT(img.size(), data.size() / 20);
    EXPECT_EQ(std::string(img.begin() + 4, img.begin() + 7), "TXT");
}

}  // namespace
