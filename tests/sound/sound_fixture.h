#pragma once
// A fresh sound system on the headless host, with a game folder of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "sound/dsl.h"
#include "sound/sound_manager.h"
#include "sound/stream_manager.h"
#include "testkit/testkit.h"

namespace soundtest {

// A WAV image of interleaved samples (8-bit ones given as 0-255 values).
std::string makeWav(int32_t bits, int32_t channels, int32_t rate, const std::vector<int16_t>& samples);
// Deterministic noise, interleaved stereo.
std::vector<int16_t> noise(size_t frames, uint32_t seed, int32_t amplitude = 20000);
// Interleaved 16-bit samples of a 44.1 kHz stereo WAV file (empty when it is not one).
std::vector<int16_t> readWav16(const std::string& bytes);

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void advanceMs(double ms) { host_->vclock->advance(ms); }
    const std::vector<int16_t>& out() { return host_->audioOut->captured(); }
    uint64_t nowFrame() { return host_->audioOut->framesMixed(); }
    void put(const std::string& name, const std::string& bytes);
    // Runs a shell command in the game folder; fails the test when it fails.
    void shell(const std::string& cmd);

    host::HeadlessHost* host_ = nullptr;
    testkit::TempDir dir_;
};

// The gain the decibel formula gives a sample.
inline double gainOf(int32_t mB) { return mB <= -10000 ? 0.0 : std::pow(10.0, mB / 2000.0); }

}  // namespace soundtest
