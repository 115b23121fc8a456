#pragma once
// The sound of a movie: a thread of its own decodes it, converts it with libswresample to
// 44.1 kHz stereo 16-bit and keeps a looping mixer buffer filled ahead of the play cursor.
// The buffer's sample counter is the movie's clock. In virtual time the mixer waits before
// each stretch until the buffer is full, so what is heard does not depend on the thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "host/ffmpeg/ffmpeg_input.h"

struct SwrContext;

namespace host {
class Audio;
}

namespace host::ff {

class AudioTrack {
public:
    static constexpr uint32_t kBlockFrames = 4096;
    static constexpr uint32_t kBlocks = 4;
    static constexpr uint32_t kRingFrames = kBlockFrames * kBlocks;

    explicit AudioTrack(Audio& audio) : audio_(audio) {}
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    bool open(const InputFile& file, std::string& error);
    // The zero of the movie's time in this file (the picture's start when there is one).
    void setOrigin100ns(int64_t o) { in_.setOrigin100ns(o); }
    int64_t origin100ns() const { return in_.origin100ns(); }

    // Starts the thread at t (100 ns); the buffer waits, silent, for play().
    void start(int64_t t);
    // Ends the thread; nothing plays.
    void halt();
    void play();
    void pause();
    // 100 ns of sound played since start().
    int64_t played() const;
    // True when the sound has been played to its end.
    bool ended() const;
    void setVolume(int32_t mB);
    void setPan(int32_t pan);

private:
    void produce(int64_t from);
    // Writes frames (stereo 16-bit) at the write position, waiting for room; false when told to quit.
    bool put(const int16_t* samples, uint32_t frames);
    bool reopen(std::string& error);
    static void notify(void* user, int32_t index);
    int64_t writeLimit() const;

    Audio& audio_;
    InputFile file_;
    Input in_;
    CodecPtr dec_;
    SwrContext* swr_ = nullptr;
    int32_t buffer_ = 0;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable cv_;
    bool running_ = false;  // the thread produces
    bool quit_ = false;
    bool eof_ = false;        // every sound frame has been written
    uint64_t written_ = 0;    // frames written since start()
    uint64_t endFrames_ = 0;  // frames of sound, known at eof_
};

}  // namespace host::ff
