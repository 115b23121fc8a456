#pragma once
// The software mixer behind host::Audio, shared by both backends: a table of sound buffers,
// each resampled to 44.1 kHz stereo (more than two channels mixed down by their speakers)
// and summed with saturation. The mixing thread does the loop jumps, the sample counters and
// the notifications itself, frame-exactly; nothing in render() allocates or touches a file.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "host/audio.h"

namespace host {

class Mixer {
public:
    static constexpr int32_t kMaxBuffers = 128;
    static constexpr uint32_t kChunkFrames = 1024;

    Mixer();

    int32_t createBuffer(const PcmFormat& format, uint32_t bytes);
    void releaseBuffer(int32_t id);
    void releaseAll();
    uint32_t write(int32_t id, uint32_t offset, std::span<const uint8_t> src);
    bool play(int32_t id, bool looping);
    bool stop(int32_t id);
    int32_t status(int32_t id);
    int64_t cursor(int32_t id);
    bool setCursor(int32_t id, uint32_t byteOffset);
    bool setVolume(int32_t id, int32_t mB);
    bool setPan(int32_t id, int32_t pan);
    bool setLoopRegion(int32_t id, int32_t startFrame, int32_t endFrame);
    bool setCounter(int32_t id, int32_t wrap, int32_t loopStart, int32_t loopEnd);
    bool setCounterValue(int32_t id, int32_t value);
    int32_t counter(int32_t id);
    bool setNotifications(int32_t id, std::span<const uint32_t> byteOffsets, AudioNotifyFn fn, void* user);

    // Mixes the next frames of output (interleaved left, right) in stretches that end where
    // a notification comes due, and calls it there; with settle, every buffer's
    // notification callback first gets kAudioSettle before each stretch.
    void render(int16_t* out, uint32_t frames, bool settle);

    // Gain in 1/65536 for hundredths of a decibel (-10,000 and below: 0).
    static int32_t gainQ16(int32_t mB);

private:
    struct Voice {
        bool used = false;
        PcmFormat format;
        int32_t blockAlign = 0;
        uint32_t frames = 0;
        std::vector<uint8_t> data;
        bool playing = false, looping = false;
        uint32_t pos = 0;    // next frame to play
        uint64_t phase = 0;  // 32.32: whole frames still to step over, and the fraction
        uint64_t step = 0;   // source frames per output frame, 32.32
        int32_t volume = 0, pan = 0;
        int32_t gainL = 65536, gainR = 65536;
        // Of more than two channels, Q16: to the left, then to the right.
        std::array<int32_t, 2 * Audio::kMaxChannels> weights{};
        int32_t loopStart = 0, loopEnd = 0;
        int32_t wrap = 0, counterLoopStart = -1, counterLoopEnd = -1, counter = 0;
        std::array<uint32_t, kAudioMaxNotifications> notifyFrames{};
        int32_t notifyCount = 0;
        AudioNotifyFn notifyFn = nullptr;
        void* notifyUser = nullptr;
        std::array<uint16_t, kAudioMaxNotifications> due{};
        bool anyDue = false;
        // A one-shot sound cut while it sounds (stopped, or sent elsewhere in its buffer) dies
        // away from the level it had over kTailFrames instead of stepping to silence: a click.
        int32_t tailL = 0, tailR = 0;
        uint32_t tailLeft = 0;
    };
    static constexpr uint32_t kTailFrames = 256;

    Voice* find(int32_t id);
    void updateGains(Voice& v);
    // Mixes at most frames (and at most one chunk) up to the next notification; the frames mixed.
    uint32_t mixChunk(int16_t* out, uint32_t frames);
    uint32_t framesToNextNotification(uint32_t most) const;
    void mixVoice(Voice& v, int32_t* acc, uint32_t frames);
    // Starts the voice's tail at the frame it would play next (it is playing).
    void startTail(Voice& v);
    static void mixTail(Voice& v, int32_t* acc, uint32_t frames);
    uint32_t mixRun(Voice& v, int32_t* acc, uint32_t o, uint32_t n, uint32_t end);
    void advanceCounter(Voice& v, uint32_t frames);
    void fireDue();
    void settleAll();
    void waitForCallbacks();

    std::mutex lock_;      // the buffer table
    std::mutex fireLock_;  // held while callbacks run, so that removal can wait for them
    std::vector<Voice> voices_;
};

}  // namespace host
