// Sounds of more than two channels are mixed down by their speakers: a tone in one channel
// at a time comes out on that speaker's side, or on both for the centred ones, at the levels
// of the mix-down (every channel of a side at full weight, centre and low frequency at -3 dB
// to each side, each side divided by its sum of weights).
#include <cmath>
#include <cstring>

#include "common/le.h"
#include "sound_fixture.h"

namespace soundtest {
namespace {

constexpr double kC = 0.70710678118654752;  // a centred speaker's weight on each side
constexpr int32_t kTone = 8000;             // amplitude of the tones

// A WAV of the extensible format with the given speaker mask.
std::string makeWavMask(int32_t channels, uint32_t mask, const std::vector<int16_t>& samples) {
    const uint32_t data = uint32_t(samples.size()) * 2;
    std::string w(68 + data, '\0');
    auto* p = reinterpret_cast<uint8_t*>(w.data());
    std::memcpy(p, "RIFF", 4);
    gsx::writeLE32(p + 4, 60 + data);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    gsx::writeLE32(p + 16, 40);
    gsx::writeLE16(p + 20, 0xFFFE);
    gsx::writeLE16(p + 22, uint16_t(channels));
    gsx::writeLE32(p + 24, 44100);
    gsx::writeLE32(p + 28, 44100u * uint32_t(channels) * 2);
    gsx::writeLE16(p + 32, uint16_t(channels * 2));
    gsx::writeLE16(p + 34, 16);
    gsx::writeLE16(p + 36, 22);
    gsx::writeLE16(p + 38, 16);
    gsx::writeLE32(p + 40, mask);
    const uint8_t pcm[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(p + 44, pcm, 16);
    std::memcpy(p + 60, "data", 4);
    gsx::writeLE32(p + 64, data);
    for (size_t i = 0; i < samples.size(); ++i) gsx::writeLE16(p + 68 + 2 * i, uint16_t(samples[i]));
    return w;
}

// Half a second of a tone in channel k of n, the others silent.
std::vector<int16_t> toneIn(int32_t n, int32_t k, double hz = 700) {
    std::vector<int16_t> s(size_t(22050) * size_t(n));
    for (size_t f = 0; f < 22050; ++f)
        s[f * size_t(n) + size_t(k)] = int16_t(std::lround(kTone * std::sin(2 * M_PI * hz * double(f) / 44100)));
    return s;
}

// Each channel's weight on the left and on the right, given by side: 'L', 'R' or 'C'.
std::vector<std::pair<double, double>> levels(const std::string& sides) {
    double sumL = 0, sumR = 0;
    for (char c : sides) {
        sumL += c == 'L' ? 1 : c == 'C' ? kC : 0;
        sumR += c == 'R' ? 1 : c == 'C' ? kC : 0;
    }
    std::vector<std::pair<double, double>> w;
    for (char c : sides)
        w.push_back({(c == 'L' ? 1 : c == 'C' ? kC : 0) / sumL, (c == 'R' ? 1 : c == 'C' ? kC : 0) / sumR});
    return w;
}

class SpeakerTest : public SoundTest {
protected:
    // The left and right RMS over 0.2 s of what played from frame at, against the tone's.
    void expectLevels(uint64_t at, double wantL, double wantR, double tolerance) {
        double l = 0, r = 0;
        for (uint64_t f = at + 1000; f < at + 1000 + 8820; ++f) {
            l += double(out()[f * 2]) * out()[f * 2];
            r += double(out()[f * 2 + 1]) * out()[f * 2 + 1];
        }
        const double tone = kTone / std::sqrt(2.0);
        EXPECT_NEAR(std::sqrt(l / 8820) / tone, wantL, tolerance);
        EXPECT_NEAR(std::sqrt(r / 8820) / tone, wantR, tolerance);
    }
};

TEST_F(SpeakerTest, WavChannelsPlayOnTheirSpeakersSideByTheirMask) {
    struct Layout {
        const char* what;
        int32_t channels;
        uint32_t mask;  // 0: the plain format, whose speakers are the usual ones
        std::string sides;
    } layouts[] = {
        {"5.1", 6, 0x3F, "LRCCLR"},
        {"5.1 plain", 6, 0, "LRCCLR"},
        {"5.1 side", 6, 0x60F, "LRCCLR"},
        {"quad", 4, 0x33, "LRLR"},
        {"quad plain", 4, 0, "LRLR"},
        {"7.1", 8, 0xFF, "LRCCLRLR"},
        {"3.0 plain", 3, 0, "LRC"},
        {"centre and surround", 3, 0x104, "CCC"},  // centre, back centre and one left without a speaker
    };
    for (const Layout& lay : layouts) {
        const auto want = levels(lay.sides);
        for (int32_t k = 0; k < lay.channels; ++k) {
            SCOPED_TRACE(std::string(lay.what) + " channel " + std::to_string(k));
            const auto s = toneIn(lay.channels, k);
            put("t.wav", lay.mask ? makeWavMask(lay.channels, lay.mask, s) : makeWav(16, lay.channels, 44100, s));
            ASSERT_EQ(DSLloadTable(0, "t.wav"), 1);
            const uint64_t at = nowFrame();
            ASSERT_EQ(DSLplay(0, 0), 1);
            advanceMs(500);
            expectLevels(at, want[size_t(k)].first, want[size_t(k)].second, 0.002);
        }
    }
    // Quad folds each side's pair into its half exactly, as it always has: 1,000 frames of
    // noise in four channels.
    const std::vector<int16_t> quad = noise(2000, 9);
    put("q.wav", makeWav(16, 4, 44100, quad));
    ASSERT_EQ(DSLloadTable(0, "q.wav"), 1);
    const uint64_t at = nowFrame();
    ASSERT_EQ(DSLplay(0, 0), 1);
    advanceMs(100);
    for (size_t f = 0; f < 1000; ++f)
        for (size_t c = 0; c < 2; ++c)
            ASSERT_EQ(out()[(at + f) * 2 + c], (quad[f * 4 + c] + quad[f * 4 + 2 + c]) / 2) << f;
}

// An Ogg file orders its channels as Vorbis does (front left, centre, front right, rear left,
// rear right, low frequency for 5.1), whether it is decoded into its channel or streamed.
TEST_F(SpeakerTest, OggChannelsPlayOnTheirSpeakersSideInVorbisOrder) {
    // ffmpeg puts each speaker of a 5.1 WAV in its Vorbis place; the tone is low enough for
    // the encoder to keep it in the low-frequency channel too.
    const auto want = levels("LRCCLR");
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("speaker " + std::to_string(k));
        put("Sound\\t.wav", makeWav(16, 6, 44100, toneIn(6, k, 80)));
        shell(
            "ffmpeg -nostdin -hide_banner -loglevel error -y -i Sound/t.wav -c:a libvorbis -q:a 6 "
            "Sound/SEt.ogg && ffmpeg -nostdin -hide_banner -loglevel error -y -i Sound/SEt.ogg -f s16le t.raw");
        // The encoder changes the level a little (the low-frequency channel's most): the
        // tone's level as ffmpeg decodes it, in WAV order, is what the mix-down weighs.
        const std::string raw = testkit::readFile(dir_ / "t.raw");
        double sum = 0;
        for (size_t f = 1000; f < 1000 + 8820; ++f) {
            const double v =
                int16_t(gsx::readLE16(reinterpret_cast<const uint8_t*>(raw.data()) + (f * 6 + size_t(k)) * 2));
            sum += v * v;
        }
        const double g = std::sqrt(sum / 8820) / (kTone / std::sqrt(2.0));
        ASSERT_NEAR(g, 1.0, 0.3);
        const double wantL = g * want[size_t(k)].first, wantR = g * want[size_t(k)].second;
        const uint64_t at = nowFrame();
        ASSERT_EQ(SNDplayPcm("SEt", 3, -1, -1, 100, 100), kSndWave);
        advanceMs(600);
        expectLevels(at, wantL, wantR, 0.005);
        ASSERT_EQ(DSLstreamOpen(4, "Sound\\SEt.ogg"), 1);
        const uint64_t st = nowFrame();
        ASSERT_EQ(DSLstreamPlay(4, "Sound\\SEt.ogg", -1, -1, 100, 100), 1);
        for (int i = 0; i < 60; ++i) advanceMs(10);
        expectLevels(st, wantL, wantR, 0.005);
        DSLstreamStop(4);
    }
}

}  // namespace
}  // namespace soundtest
