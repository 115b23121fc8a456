#pragma once
// The sound buffers of any PCM format (8 or 16 bits, 1 to 8 channels, 100 to 200,000 Hz) and
// the software mixer behind host::Audio, shared by both backends: each buffer resampled to
// 44.1 kHz stereo (more than two channels mixed down by their speakers) and summed with
// saturation. The mixing thread does the loop jumps, the sample counters and the
// notifications itself, frame-exactly; nothing in render() allocates or touches a file.
//
// Every operation may be called from any thread; one lock guards the buffer table.
// Buffers are named by the id createBuffer returns (0 is no buffer). Offsets and lengths
// are in bytes of the buffer's own format, positions of the loop region and the sample
// counter in its frames (one frame = one sample of every channel).
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace host {

// Speaker bits of a channel mask, as WAV files' extensible format numbers them; a frame's
// channels are the mask's speakers in the order of their bits.
enum Speaker : uint32_t {
    kFrontLeft = 0x1,
    kFrontRight = 0x2,
    kFrontCentre = 0x4,
    kLowFrequency = 0x8,
    kBackLeft = 0x10,
    kBackRight = 0x20,
    kFrontLeftOfCentre = 0x40,
    kFrontRightOfCentre = 0x80,
    kBackCentre = 0x100,
    kSideLeft = 0x200,
    kSideRight = 0x400,
    kTopFrontLeft = 0x1000,
    kTopFrontRight = 0x4000,
    kTopBackLeft = 0x8000,
    kTopBackRight = 0x20000,
};

// The usual speakers of a sound of 3 to 8 channels (front left, right and centre; quad;
// front and back; 5.1; 5.1 with back centre and sides in place of backs; 7.1 with the
// front pair beside the centre); 0 for other counts.
uint32_t defaultChannelMask(int32_t channels);

struct PcmFormat {
    int32_t channels = 2;
    int32_t bitsPerSample = 16;
    int32_t rate = 44100;
    // Where the channels of more than two play; 0 is defaultChannelMask. Mono plays on
    // both sides and stereo on its own two whatever the mask.
    uint32_t channelMask = 0;
    int32_t blockAlign() const { return (channels * bitsPerSample + 7) / 8; }
};

// Called when the play cursor has passed one of a buffer's notification offsets, once per
// pass on every lap, with the offset's index. It runs on the mixing thread with no audio
// lock held, so it may call the buffer operations; it must not release the buffer or
// change the notifications of its own buffer. In virtual time (headless) the mixer also
// calls it with kAudioSettle before each stretch it mixes, so that a producer feeding the
// buffer from another thread can be waited for; the SDL callback never does.
using AudioNotifyFn = void (*)(void* user, int32_t index);
inline constexpr int32_t kAudioSettle = -1;
inline constexpr int32_t kAudioMaxNotifications = 16;

class Mixer {
public:
    static constexpr int32_t kRate = 44100;
    // The rates a buffer may have.
    static constexpr int32_t kMinRate = 100, kMaxRate = 200000;
    // The most channels a buffer may have (7.1).
    static constexpr int32_t kMaxChannels = 8;
    static constexpr int32_t kMaxBuffers = 128;
    static constexpr uint32_t kChunkFrames = 1024;

    Mixer();

    // A silent buffer of the given size; 0 when the format is not one the mixer takes or
    // the size holds no whole frame (a partial frame at the end is never played).
    int32_t createBuffer(const PcmFormat& format, uint32_t bytes);
    void releaseBuffer(int32_t id);
    void releaseAll();
    // Copies src into the buffer at the offset, wrapping at its end (never more than one
    // lap); returns the bytes written, 0 for an unknown buffer.
    uint32_t write(int32_t id, uint32_t offset, std::span<const uint8_t> src);

    // Plays from the current cursor: looping plays the whole buffer round and round, else
    // it stops by itself at its end with the cursor back at 0. stop keeps the cursor.
    bool play(int32_t id, bool looping);
    bool stop(int32_t id);
    // -1 unknown buffer, 0 stopped, 1 playing.
    int32_t status(int32_t id);
    // The play cursor in bytes (a whole frame), -1 for an unknown buffer.
    int64_t cursor(int32_t id);
    bool setCursor(int32_t id, uint32_t byteOffset);

    // Hundredths of a decibel: volume -10,000 (silent) to 0, gain 10^(mB/2000); pan -10,000
    // (right silent) to 10,000 (left silent), attenuating the opposite side by |pan|.
    bool setVolume(int32_t id, int32_t mB);
    bool setPan(int32_t id, int32_t pan);

    // Loop region in frames: while the buffer plays and the frame before endFrame has been
    // played, the cursor jumps to startFrame (below 0 counts as 0). endFrame <= 0, or past
    // the buffer, removes it.
    bool setLoopRegion(int32_t id, int32_t startFrame, int32_t endFrame);
    // Sample counter: frames played since play(), kept modulo wrap when wrap > 0, then
    // folded back from counterLoopEnd to counterLoopStart when counterLoopEnd >= 0; a loop
    // region jump sets it to the jump target.
    bool setCounter(int32_t id, int32_t wrap, int32_t counterLoopStart, int32_t counterLoopEnd);
    bool setCounterValue(int32_t id, int32_t value);
    // -1 for an unknown buffer.
    int32_t counter(int32_t id);

    // Replaces the buffer's notifications (at most kAudioMaxNotifications byte offsets).
    // An empty list removes them; when it returns, no earlier callback is running or due.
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
        std::array<int32_t, 2 * kMaxChannels> weights{};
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
