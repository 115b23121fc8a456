// WAV files: the RIFF walk over bad images, and every accepted format at the right length.
#include <cstring>

#include "common/le.h"
#include "sound_fixture.h"

namespace soundtest {
namespace {

std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string chunk(const char* tag, const std::string& body, uint32_t declared = UINT32_MAX) {
    std::string c(tag, 4);
    c.resize(8);
    gsx::writeLE32(reinterpret_cast<uint8_t*>(c.data() + 4), declared == UINT32_MAX ? uint32_t(body.size()) : declared);
    return c + body;
}

std::string riff(const std::string& chunks) {
    std::string h = "RIFF0000WAVE";
    gsx::writeLE32(reinterpret_cast<uint8_t*>(h.data() + 4), uint32_t(chunks.size() + 4));
    return h + chunks;
}

std::string fmtBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align) {
    std::string b(16, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    gsx::writeLE16(p, 1);
    gsx::writeLE16(p + 2, channels);
    gsx::writeLE32(p + 4, rate);
    gsx::writeLE32(p + 8, rate * align);
    gsx::writeLE16(p + 12, align);
    gsx::writeLE16(p + 14, bits);
    return b;
}

TEST(RiffWalk, FindsTheChunksAndClampsTheirSizes) {
    const std::string fmt = chunk("fmt ", fmtBody(2, 44100, 16, 4));
    const std::string data(400, '\x11');
    struct Case {
        const char* what;
        std::string image;
        bool ok;
        uint32_t offset, length;
    } cases[] = {
        {"plain", riff(fmt + chunk("data", data)), true, 44, 400},
        {"chunks between", riff(chunk("LIST", "abcd") + fmt + chunk("junk", "xy") + chunk("data", data)), true, 66,
         400},
        {"data cut short", riff(fmt + chunk("data", data, 100000)), true, 44, 400},
        {"data before fmt", riff(chunk("data", data) + fmt), false, 0, 0},
        {"no data", riff(fmt), false, 0, 0},
        {"fmt too short", riff(chunk("fmt ", std::string(12, '\0')) + chunk("data", data)), false, 0, 0},
        {"fmt runs past the end", riff(chunk("fmt ", fmtBody(2, 44100, 16, 4), 0xFFFFFFF0u)), false, 0, 0},
        {"chunk before data lies", riff(fmt + chunk("junk", "xy", 0xFFFFFFFEu) + chunk("data", data)), false, 0, 0},
        {"not RIFF", "RIFX" + riff(fmt + chunk("data", data)).substr(4), false, 0, 0},
        {"not WAVE", riff(fmt).replace(8, 4, "AVI "), false, 0, 0},
        {"tiny", "RIFF", false, 0, 0},
    };
    for (const Case& c : cases) {
        WaveImage w;
        EXPECT_EQ(DSLparseWave(bytesOf(c.image), w), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(w.dataOffset, c.offset) << c.what;
        EXPECT_EQ(w.dataLength, c.length) << c.what;
        EXPECT_EQ(w.format.channels, 2) << c.what;
        EXPECT_EQ(w.format.blockAlign, 4) << c.what;
    }
}

class WaveLoadTest : public SoundTest {};

TEST_F(WaveLoadTest, LyingFormatsAreRefused) {
    const std::string data(400, '\x22');
    const std::string images[] = {
        riff(chunk("fmt ", fmtBody(2, 44100, 16, 3)) + chunk("data", data)),   // block align lies
        riff(chunk("fmt ", fmtBody(0, 44100, 16, 0)) + chunk("data", data)),   // no channels
        riff(chunk("fmt ", fmtBody(2, 44100, 24, 6)) + chunk("data", data)),   // 24-bit
        riff(chunk("fmt ", fmtBody(9, 44100, 16, 18)) + chunk("data", data)),  // 9 channels
        riff(chunk("fmt ", fmtBody(2, 99, 16, 4)) + chunk("data", data)),      // rate too low
        riff(chunk("fmt ", fmtBody(2, 200001, 16, 4)) + chunk("data", data)),  // rate too high
        riff(chunk("fmt ", fmtBody(2, 44100, 16, 4)) + chunk("data", "")),     // no sound
    };
    for (const std::string& img : images) {
        put("bad.wav", img);
        EXPECT_EQ(DSLloadTable(3, "bad.wav"), 0);
        EXPECT_EQ(DSLplay(3, 0), 0);
    }
    put("good.wav", riff(chunk("fmt ", fmtBody(2, 44100, 16, 4)) + chunk("data", data, 1u << 30)));
    ASSERT_EQ(DSLloadTable(3, "GOOD.WAV"), 1);
    EXPECT_EQ(DSLchannel(3)->dataLength, 400u);
    EXPECT_EQ(DSLloadTable(3, "missing.wav"), 0);
    EXPECT_EQ(DSLloadTable(3, "..\\good.wav"), 0);
}

TEST_F(WaveLoadTest, EveryAcceptedFormatPlaysAtTheRightLength) {
    struct Format {
        int32_t bits, channels, rate;
    };
    std::vector<Format> formats;
    for (int32_t bits : {8, 16})
        for (int32_t channels : {1, 2})
            for (int32_t rate : {100, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000, 200000})
                formats.push_back({bits, channels, rate});
    formats.push_back({16, 4, 48000});
    formats.push_back({16, 6, 22050});
    formats.push_back({8, 8, 96000});
    for (const Format& f : formats) {
        const std::string name =
            "f" + std::to_string(f.bits) + "_" + std::to_string(f.channels) + "_" + std::to_string(f.rate) + ".wav";
        // A tone lifted above zero, so that every played frame is non-zero.
        shell("sox -D -n -r " + std::to_string(f.rate) + " -b " + std::to_string(f.bits) + " -c " +
              std::to_string(f.channels) + " " + name + " synth 0.3 sine 300 vol 0.3 dcshift 0.5");
        ASSERT_EQ(DSLloadTable(1, name), 1) << name;
        const DslChannel* c = DSLchannel(1);
        ASSERT_EQ(c->format.channels, f.channels);
        ASSERT_EQ(c->format.bitsPerSample, f.bits);
        const double frames = double(c->dataLength / c->format.blockAlign);
        const uint64_t at = nowFrame();
        ASSERT_EQ(DSLplay(1, 0), 1);
        advanceMs(400);
        uint64_t first = 0, last = 0;
        bool any = false;
        for (uint64_t i = at; i < nowFrame(); ++i) {
            if (out()[i * 2] == 0 && out()[i * 2 + 1] == 0) continue;
            if (!any) first = i;
            any = true;
            last = i;
        }
        ASSERT_TRUE(any) << name;
        EXPECT_EQ(first, at) << name;
        EXPECT_NEAR(double(last - first + 1), frames * 44100.0 / f.rate, 1.5) << name;
        uint32_t st = 1;
        DSLgetStatus(1, &st);
        EXPECT_EQ(st, 0u) << name;
    }
}

}  // namespace
}  // namespace soundtest
