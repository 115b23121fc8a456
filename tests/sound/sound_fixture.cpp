/*
 * Builds WAV images and repeatable noise for the sound tests, reads 16-bit samples back, and gives
 * each test a sound system of its own. SetUp installs a headless host that captures its output in
 * memory, points the global platform state at the temporary game folder, then starts sound and
 * streaming. TearDown ends streaming first, then sound, then the host. In between, a test adds
 * files with put or shell and reads the output through host_.
 */
#include "sound_fixture.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "platform/platform_state.h"
#include "sound/sound_state.h"

namespace soundtest {

std::string makeWav(int32_t bits, int32_t channels, int32_t rate, const std::vector<int16_t>& samples) {
    const uint32_t bytesPer = uint32_t(bits / 8);
    const uint32_t data = uint32_t(samples.size()) * bytesPer;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the head of
    // the data chunk. The RIFF size leaves out its own first 8 bytes, hence 36 + data.
    std::string w(44 + data, '\0');
    auto* p = reinterpret_cast<uint8_t*>(w.data());
    std::memcpy(p, "RIFF", 4);
    gsx::writeLE32(p + 4, 36 + data);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    gsx::writeLE32(p + 16, 16);
    gsx::writeLE16(p + 20, 1);
    gsx::writeLE16(p + 22, uint16_t(channels));
    gsx::writeLE32(p + 24, uint32_t(rate));
    gsx::writeLE32(p + 28, uint32_t(rate) * uint32_t(channels) * bytesPer);
    gsx::writeLE16(p + 32, uint16_t(channels * int32_t(bytesPer)));
    gsx::writeLE16(p + 34, uint16_t(bits));
    std::memcpy(p + 36, "data", 4);
    gsx::writeLE32(p + 40, data);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (bits == 16) gsx::writeLE16(p + 44 + 2 * i, uint16_t(samples[i]));
        else p[44 + i] = uint8_t(samples[i]);
    }
    return w;
}

std::vector<int16_t> noise(size_t frames, uint32_t seed, int32_t amplitude) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> d(-amplitude, amplitude);
    std::vector<int16_t> s(frames * 2);
    for (auto& v : s) v = int16_t(d(rng));
    return s;
}

std::vector<int16_t> readWav16(const std::string& bytes) {
    WaveImage w;
    std::span<const uint8_t> img(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!DSLparseWave(img, w) || w.format.bitsPerSample != 16) return {};
    std::vector<int16_t> s(w.dataLength / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(gsx::readLE16(img.data() + w.dataOffset + 2 * i));
    return s;
}

void SoundTest::SetUp() {
    auto h = host::makeHeadlessHost();
    h->audioOut->captureInMemory();
    // Taken before the move leaves h empty; host_ does not own the host.
    host_ = h.get();
    host::install(std::move(h));
    gPlatform.moduleDir = dir_.path().string();
    ASSERT_EQ(DSLcreate(host_->display.get(), 0x800), 1);
    ASSERT_EQ(DSLstreamInit(), 1);
    SNDresetState();
}

void SoundTest::TearDown() {
    DSLstreamExit();
    DSLrelease();
    host::uninstall();
    gPlatform.moduleDir.clear();
}

void SoundTest::put(const std::string& gameName, const std::string& bytes) {
    std::string name = gameName;
    // Game names use backslashes: Sound\t.wav is stored as Sound/t.wav.
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::create_directories((dir_ / name).parent_path());
    testkit::writeFile(dir_ / name, bytes);
}

void SoundTest::shell(const std::string& cmd) {
    const auto r = testkit::run("cd '" + dir_.path().string() + "' && " + cmd, 120);
    ASSERT_EQ(r.status, 0) << cmd << "\n" << r.output;
}

}  // namespace soundtest
