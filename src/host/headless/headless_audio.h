#pragma once
// The headless audio: the shared mixer driven by the virtual clock (44,100 frames per
// virtual second). Output frame k is what plays at virtual time k / 44.1 ms; time before the
// device opened, or while it was closed, is silence. The output is mixed and dropped unless
// a capture is asked for: kept in memory (the tests), or streamed to a WAV file as it is
// mixed (--dump-audio), so a long run holds no more than one mixing chunk.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/audio.h"

namespace host {

class Clock;

// A 44.1 kHz stereo 16-bit WAV written as its samples come; the sizes go in on finish().
class WavStream {
public:
    // The most sample bytes a WAV's 32-bit sizes can describe.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

    ~WavStream();
    bool open(const std::string& path);
    void append(const int16_t* samples, size_t count);
    // Writes the sizes and closes; false when any write failed or the data outgrew the format.
    bool finish();
    bool isOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> bytes_;
};

class HeadlessAudio final : public Audio {
public:
    explicit HeadlessAudio(Clock& clock) : clock_(clock) {}
    ~HeadlessAudio() override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool virtualTime() const override { return true; }

    // Mixes up to the clock's current time. The virtual clock calls it on every advance.
    void catchUp();
    // Keeps everything mixed from now on in memory, for captured().
    void captureInMemory();
    // Streams everything mixed from now on to a WAV file; false when it cannot be created.
    bool captureToFile(const std::string& path);
    // Ends the file capture: mixes up to now, writes the sizes; false when anything failed.
    bool finishFileCapture();
    // Interleaved left, right samples of the in-memory capture, from virtual time 0.
    const std::vector<int16_t>& captured() const { return captured_; }
    // Frames the output has reached.
    uint64_t framesMixed() const { return frames_; }

private:
    static constexpr uint32_t kChunk = 4096;
    uint64_t targetFrames() const;
    Clock& clock_;
    bool open_ = false;
    bool mixing_ = false;
    bool keep_ = false;
    uint64_t frames_ = 0;
    std::vector<int16_t> chunk_ = std::vector<int16_t>(size_t(kChunk) * 2);
    std::vector<int16_t> captured_;
    std::unique_ptr<WavStream> wav_;
};

// Writes samples (interleaved stereo) as a 44.1 kHz stereo 16-bit WAV file.
bool writeWav16Stereo(const std::string& path, const std::vector<int16_t>& samples);

}  // namespace host
