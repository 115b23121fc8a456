#pragma once
// The headless audio: the shared mixer driven by the virtual clock (44,100 frames per
// virtual second), its whole output kept for the tests and for --dump-audio. Captured frame
// k is what plays at virtual time k / 44.1 ms; time before the device opened, or while it
// was closed, is silence.
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio.h"

namespace host {

class Clock;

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
    // Interleaved left, right samples from virtual time 0 up to the last catchUp.
    const std::vector<int16_t>& captured() const { return captured_; }
    // Frames the output has reached.
    uint64_t framesMixed() const { return captured_.size() / 2; }

private:
    uint64_t targetFrames() const;
    Clock& clock_;
    bool open_ = false;
    bool mixing_ = false;
    std::vector<int16_t> captured_;
};

// Writes samples (interleaved stereo) as a 44.1 kHz stereo 16-bit WAV file.
bool writeWav16Stereo(const std::string& path, const std::vector<int16_t>& samples);

}  // namespace host
