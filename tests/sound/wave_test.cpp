// WAV files: the RIFF walk over bad images, and every accepted format at the right length.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/le.h"
#include "sound_fixture.h"
#include "testkit/game_run.h"

namespace soundtest {
namespace {

// The span only views the string, which must outlive it.
std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A declared size of UINT32_MAX means the body's true size; another value is written as given, so
// a test can make the chunk lie about its length. No pad byte is added, so a body of odd length
// would leave the next chunk off the even boundary RIFF asks for.
std::string chunk(const char* tag, const std::string& body, uint32_t declared = UINT32_MAX) {
    std::string c(tag, 4);
    c.resize(8);
    gsx::writeLE32(reinterpret_cast<uint8_t*>(c.data() + 4), declared == UINT32_MAX ? uint32_t(body.size()) : declared);
    return c + body;
}

// The four zeros hold the place of the size, which counts the chunks and the 4 bytes of "WAVE" but
// not the 8 before them.
std::string riff(const std::string& chunks) {
    std::string h = "RIFF0000WAVE";
    gsx::writeLE32(reinterpret_cast<uint8_t*>(h.data() + 4), uint32_t(chunks.size() + 4));
    return h + chunks;
}

// The block align is passed in, not worked out from channels and bits, so that it can contradict
// them. The byte rate follows the align as given.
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

// The expected offsets count from the start of the image: 12 for the RIFF head, 24 for the format
// chunk and 8 for the data chunk's head make 44. With "LIST" (8 + 4) and "junk" (8 + 2) in between
// it is 66. A data chunk that declares 100000 bytes with 400 left is cut to 400.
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
    // The two huge sizes would wrap in 32-bit sums: the format body at 20 plus 0xFFFFFFF0 gives 4,
    // and the junk body at 44 plus 0xFFFFFFFE gives 42, both inside the image. Such a chunk must
    // end the walk in a refusal, not send it backwards.
    for (const Case& c : cases) {
        WaveImage w;
        EXPECT_EQ(DSLparseWave(bytesOf(c.image), w), c.ok) << c.what;
        // After a refusal only the result is checked, not what w holds.
        if (!c.ok) continue;
        EXPECT_EQ(w.dataOffset, c.offset) << c.what;
        EXPECT_EQ(w.dataLength, c.length) << c.what;
        EXPECT_EQ(w.format.channels, 2) << c.what;
        EXPECT_EQ(w.format.blockAlign, 4) << c.what;
    }
}

class WaveLoadTest : public SoundTest {};

// Where the align lies, the other fields are good: stereo 16-bit needs 4, not 3. The 12-bit and
// 9-channel records have a matching align (3 and 18), so it is the depth or the count itself that
// is refused. The rates 99 and 200001 lie one step outside the 100 to 200000 that the next test
// plays.
TEST_F(WaveLoadTest, LyingFormatsAreRefused) {
    const std::string data(400, '\x22');
    const std::string images[] = {
        riff(chunk("fmt ", fmtBody(2, 44100, 16, 3)) + chunk("data", data)),   // block align lies
        riff(chunk("fmt ", fmtBody(0, 44100, 16, 0)) + chunk("data", data)),   // no channels
        riff(chunk("fmt ", fmtBody(2, 44100, 12, 3)) + chunk("data", data)),   // 12-bit
        riff(chunk("fmt ", fmtBody(2, 44100, 24, 4)) + chunk("data", data)),   // 24-bit, align lies
        riff(chunk("fmt ", fmtBody(9, 44100, 16, 18)) + chunk("data", data)),  // 9 channels
        riff(chunk("fmt ", fmtBody(2, 99, 16, 4)) + chunk("data", data)),      // rate too low
        riff(chunk("fmt ", fmtBody(2, 200001, 16, 4)) + chunk("data", data)),  // rate too high
        riff(chunk("fmt ", fmtBody(2, 44100, 16, 4)) + chunk("data", "")),     // no sound
    };
    for (const std::string& img : images) {
        put("bad.wav", img);
        // The refused load must leave nothing on the channel to play, so DSLplay gives 0 as well.
        EXPECT_EQ(DSLloadTable(3, "bad.wav"), 0);
        EXPECT_EQ(DSLplay(3, 0), 0);
    }
    // An overlong data size alone is no reason to refuse: the 1 GB declared is cut to the 400
    // bytes present. The load asks for the name in capitals, so the lookup must ignore case.
    put("good.wav", riff(chunk("fmt ", fmtBody(2, 44100, 16, 4)) + chunk("data", data, 1u << 30)));
    ASSERT_EQ(DSLloadTable(3, "GOOD.WAV"), 1);
    EXPECT_EQ(DSLchannel(3)->dataLength, 400u);
    EXPECT_EQ(DSLloadTable(3, "missing.wav"), 0);
    // A name that steps up to the parent folder does not load.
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
    // More than two channels, at rates above and below the output's 44100.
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
        // Length in frames at the file's own rate, to be scaled to the output rate below: 0.3 s at
        // 100 Hz is 30 frames, which become 30 * 44100 / 100 = 13230.
        const double frames = double(c->dataLength / c->format.blockAlign);
        // Noted before the play, so that it is the first frame the sound can reach. The 400 ms
        // that follow outlast the 0.3 s sound, so its end is in the output too.
        const uint64_t at = nowFrame();
        ASSERT_EQ(DSLplay(1, 0), 1);
        advanceMs(400);
        uint64_t first = 0, last = 0;
        bool any = false;
        // Finds the first and last frames that are not silent. The tone swings 0.3 around 0.5 of
        // full scale, from 0.2 to 0.8, so a zero frame lies outside the sound.
        for (uint64_t i = at; i < nowFrame(); ++i) {
            if (out()[i * 2] == 0 && out()[i * 2 + 1] == 0) continue;
            if (!any) first = i;
            any = true;
            last = i;
        }
        ASSERT_TRUE(any) << name;
        // Playback has to begin on the very next mixed frame, with no silence ahead of it. The
        // length may differ by a frame or so, since the resampled end need not fall on a whole
        // output frame.
        EXPECT_EQ(first, at) << name;
        EXPECT_NEAR(double(last - first + 1), frames * 44100.0 / f.rate, 1.5) << name;
        // Starts at 1 so that a call that writes nothing fails the check for 0.
        uint32_t st = 1;
        DSLgetStatus(1, &st);
        EXPECT_EQ(st, 0u) << name;
    }
}

// A format record of the basic form or the extensible one, for the given tag (the
// extensible one carries it as its sub-format).
std::string formatRecord(uint16_t tag, uint16_t channels, uint16_t bits, bool extensible) {
    // The extensible form adds 24 bytes to the basic 16: a 2-byte size, then the 22 bytes it
    // counts.
    std::string b(extensible ? 40 : 16, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    // Multiplied before the division, so 4-bit stereo gives 1 byte and not 0; 24-bit with 6
    // channels gives 18.
    const uint16_t align = uint16_t(channels * bits / 8);
    gsx::writeLE16(p, extensible ? kWaveFormatExtensible : tag);
    gsx::writeLE16(p + 2, channels);
    gsx::writeLE32(p + 4, 44100);
    gsx::writeLE32(p + 8, 44100u * align);
    gsx::writeLE16(p + 12, align);
    gsx::writeLE16(p + 14, bits);
    if (extensible) {
        // The tag fills the first 2 bytes of the 16-byte sub-format and this tail the other 14,
        // ending the record at byte 40.
        static const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        gsx::writeLE16(p + 16, 22);
        gsx::writeLE16(p + 18, bits);
        // Mono sits on the centre speaker and stereo on front left and right; larger counts take
        // the host's own default mask.
        gsx::writeLE32(p + 20, channels <= 2 ? (channels == 1 ? 0x4u : 0x3u) : host::defaultChannelMask(channels));
        gsx::writeLE16(p + 24, tag);
        std::memcpy(p + 26, guidTail, 14);
    }
    return b;
}

// Plays each sound twice, once in its own format and once as sox's 16-bit conversion, and compares
// the mixed output. The loader's conversion is thus judged by an independent one, with the same
// mix-down on both sides.
TEST_F(WaveLoadTest, AuthorsFormatsPlayAsTheirSixteenBitCopyBySox) {
    struct Format {
        const char* encoding;  // sox's name for it
        uint16_t tag, bits, channels;
        bool extensible;
    };
    std::vector<Format> formats;
    for (bool ext : {false, true})
        for (uint16_t ch : {1, 2}) {
            // WAV holds 8-bit samples unsigned and deeper integers signed, so the encoding sox is
            // given must change with the depth.
            for (uint16_t bits : {8, 16, 24, 32})
                formats.push_back({bits == 8 ? "unsigned-integer" : "signed-integer", kWaveFormatPcm, bits, ch, ext});
            for (uint16_t bits : {32, 64}) formats.push_back({"floating-point", kWaveFormatFloat, bits, ch, ext});
        }
    // From three channels on, only the extensible form is used, whose mask names the speakers.
    for (uint16_t ch = 3; ch <= 8; ++ch) {
        formats.push_back({"signed-integer", kWaveFormatPcm, 24, ch, true});
        formats.push_back({"floating-point", kWaveFormatFloat, 32, ch, true});
    }
    formats.push_back({"signed-integer", kWaveFormatPcm, 32, 8, true});
    formats.push_back({"floating-point", kWaveFormatFloat, 64, 6, true});
    formats.push_back({"signed-integer", kWaveFormatPcm, 16, 8, true});
    for (const Format& f : formats) {
        const std::string what = std::string(f.encoding) + " " + std::to_string(f.bits) + " bits, " +
                                 std::to_string(f.channels) + " channels" + (f.extensible ? ", extensible" : "");
        SCOPED_TRACE(what);
        // A different tone on each channel, loud enough that a wrong level or a wrong speaker shows.
        std::string tones;
        for (int i = 0; i < f.channels; ++i) tones += " sine " + std::to_string(220 + 110 * i);
        // Raw data has no header, so both sox commands need the rate, encoding, depth and channel
        // count spelled out. The header then comes from this test, not from sox.
        const std::string raw = "-t raw -r 44100 -e " + std::string(f.encoding) + " -b " + std::to_string(f.bits) +
                                " -c " + std::to_string(f.channels);
        shell("sox -D -n " + raw + " tone.raw synth 0.2" + tones + " vol 0.7");
        // Converts the finished tone.raw rather than making the tone again, so both files start
        // from the same rounded samples. -D keeps sox from adding random dither, which would make
        // them differ.
        shell("sox -D " + raw + " tone.raw -e signed-integer -b 16 copy16.raw");
        const std::string samples = testkit::readFile(dir_ / "tone.raw");
        const std::string copy = testkit::readFile(dir_ / "copy16.raw");
        put("tone.wav",
            riff(chunk("fmt ", formatRecord(f.tag, f.channels, f.bits, f.extensible)) + chunk("data", samples)));
        // Same channels and same form of record as the tone, so only the sample format differs
        // between the two.
        put("copy.wav",
            riff(chunk("fmt ", formatRecord(kWaveFormatPcm, f.channels, 16, f.extensible)) + chunk("data", copy)));
        // Each plays alone from a fresh start; the two outputs must match.
        std::vector<std::vector<int16_t>> heard;
        for (const char* name : {"tone.wav", "copy.wav"}) {
            ASSERT_EQ(DSLloadTable(1, name), 1) << name;
            EXPECT_EQ(DSLchannel(1)->format.channels, f.channels) << name;
            // 8-bit stays 8-bit (the mixer plays it); every other depth becomes 16 bits.
            const DslChannel* ch = DSLchannel(1);
            // The first letter tells tone.wav from copy.wav: the copy is 16-bit even when the tone
            // has 8.
            EXPECT_EQ(ch->format.bitsPerSample, f.bits == 8 && name[0] == 't' ? 8 : 16) << name;
            // Compares frames, since the byte counts differ with the depth. For 6 channels, 105840
            // bytes of copy over 12 give 8820 frames, or 0.2 s.
            EXPECT_EQ(ch->dataLength / ch->format.blockAlign, copy.size() / (2u * f.channels)) << name;
            const uint64_t at = nowFrame();
            ASSERT_EQ(DSLplay(1, 0), 1);
            advanceMs(300);
            // The captured output is interleaved stereo, so a frame number is doubled to index it.
            heard.emplace_back(out().begin() + ptrdiff_t(at * 2), out().begin() + ptrdiff_t(nowFrame() * 2));
            DSLstop(1);
        }
        // The loop below indexes both takes by the size of the first.
        ASSERT_EQ(heard[0].size(), heard[1].size());
        // Widened to 32 bits because two 16-bit samples can differ by up to 65535. The peak shows
        // that the copy was heard at all; two silent takes would match perfectly.
        int32_t peak = 0, worst = 0;
        for (size_t i = 0; i < heard[0].size(); ++i) {
            peak = std::max(peak, std::abs(int32_t(heard[1][i])));
            worst = std::max(worst, std::abs(int32_t(heard[0][i]) - int32_t(heard[1][i])));
        }
        EXPECT_GT(peak, 8000);
        // An 8-bit sample is one step in 256: sox and the mixer widen it alike.
        EXPECT_LE(worst, 2);
    }
}

// A format the loader refuses is named in the debug output with the file that has it, where
// the output said only "CreateSoundBuffer  error".
TEST(WaveRefusal, TheDebugOutputNamesTheFileAndItsFormat) {
    // Each record has one thing wrong with it, and said is the part of the message that must name
    // it.
    struct Case {
        const char* name;
        std::string record;
        const char* said;
    } cases[] = {
        {"adpcm", formatRecord(2, 2, 4, false), "format tag 0x0002"},
        {"twelve", formatRecord(kWaveFormatPcm, 2, 12, false), "12-bit integer PCM"},
        {"halffloat", formatRecord(kWaveFormatFloat, 2, 16, false), "16-bit float PCM"},
        {"oddsub", formatRecord(7, 1, 8, true), "extensible format of sub-format 0x0007"},
        {"nine", formatRecord(kWaveFormatPcm, 9, 16, true), "9 channels"},
    };
    testkit::TempDir dir;
    std::string script = ":start\n";
    for (const Case& c : cases) {
        // 720 bytes divide evenly by every block align used here (1, 3, 4 and 18), so the data
        // gives no second reason for a refusal.
        testkit::writeFile(dir / "Sound" / (std::string(c.name) + ".wav"),
                           riff(chunk("fmt ", c.record) + chunk("data", std::string(720, '\x10'))));
        script += std::string("PcmPlay 2, \"") + c.name + "\", -1, -1, 100, 100\n";
    }
    testkit::writeFile(dir / "_system.gks", script + "GameEnd 0\n");
    // One run of the game plays all the files in turn, so a refused sound must not stop the script
    // before GameEnd, and the exit status has to be 0.
    const auto r = testkit::play(dir.path(), {.frames = 10, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const Case& c : cases) {
        // The message gives the name as the game builds it, with a backslash and .WAV in capitals,
        // though the file on disk ends in .wav.
        const std::string line = std::string("[Sound\\") + c.name + ".WAV] cannot be played: " + c.said;
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
    EXPECT_EQ(r.output.find("CreateSoundBuffer"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace soundtest
