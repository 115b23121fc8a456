#pragma once
// A game folder with movies made at test time by the ffmpeg command line, run headless by
// the runtime binary; the frame, the sound and the variables it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace movietest {

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
    const uint8_t* at(int32_t x, int32_t y) const { return bgra.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

struct GameRun {
    int status = -1;
    std::string output;
    Picture frame;
    std::vector<int16_t> audio;  // interleaved stereo, 44.1 kHz
    std::vector<int32_t> vars;
};

class MovieGame : public ::testing::Test {
protected:
    void SetUp() override;
    void shell(const std::string& cmd);
    // testsrc pictures (size "WxH", 25 per second) and a 440 Hz sine, through ffmpeg.
    void makeMovie(const std::string& name, double seconds, const std::string& codecs,
                   const std::string& size = "160x120", bool sound = true, const std::string& source = "testsrc");
    // The game's start script, after the page has been drawn once with a background picture.
    void script(const std::string& text);
    GameRun run(int frames, const std::string& input = "", bool debug = true);
    // Every frame of a movie as ffmpeg decodes it, scaled to w x h.
    std::vector<Picture> ffmpegFrames(const std::string& name, int32_t w, int32_t h);
    std::vector<int16_t> ffmpegSound(const std::string& name);
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // Temporary files the runtime left (it gets a temporary folder of its own).
    std::vector<std::string> leftInTemp() const;

    testkit::TempDir dir_;
    testkit::TempDir temp_;
};

// Largest channel difference over the rectangle of a picture at (x, y) against want.
int32_t maxDiffAt(const Picture& got, int32_t x, int32_t y, const Picture& want);
// The frame of frames that the rectangle at (x, y) shows within tolerance, or -1.
int32_t matchingFrame(const Picture& got, int32_t x, int32_t y, const std::vector<Picture>& frames,
                      int32_t tolerance = 3);
// The first stereo frame whose magnitude passes the threshold, or -1.
int64_t onset(const std::vector<int16_t>& s, int32_t threshold = 200);
double rms(const std::vector<int16_t>& s, size_t firstFrame, size_t frames, int channel);

}  // namespace movietest
