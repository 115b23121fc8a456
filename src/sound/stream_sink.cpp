#include "sound/stream_sink.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "host/audio.h"
#include "sound/dsl.h"

DsStreamSink::~DsStreamSink() {
    DSLsinkStop();
    DSLsinkRelease();
}

int32_t DsStreamSink::DSLsinkCreate(int32_t, const SinkFormat& f) {
    {
        std::lock_guard g(lock_);
        if (state_ != -1) return 0;
    }
    host::Audio* audio = DSLaudio();
    const WaveFormat fmt = DSLmakePcmFormat(f.channels, f.bitsPerSample, f.rate);
    if (!audio || f.blockSize <= fmt.blockAlign || fmt.blockAlign == 0) {
        DSLstop(channel_);
        return 0;
    }
    DSLsetChannelFormat(channel_, fmt, uint32_t(kBlocks) * uint32_t(f.blockSize));
    if (!DSLcreateBuffer(channel_)) {
        DSLstop(channel_);
        return 0;
    }
    const int32_t buffer = DSLhostBuffer(channel_);
    std::array<uint32_t, kBlocks> ends{};
    for (int32_t i = 0; i < kBlocks; ++i) ends[size_t(i)] = uint32_t((i + 1) * f.blockSize - fmt.blockAlign);
    {
        std::lock_guard g(lock_);
        state_ = 0;
        free_ = kBlocks;
        interrupted_ = false;
        producing_ = true;
        playing_ = false;
        writePos_ = 0;
        ringBytes_ = uint32_t(kBlocks) * uint32_t(f.blockSize);
        blockAlign_ = fmt.blockAlign;
        buffer_ = buffer;
    }
    // The mixer releases a block each time the cursor leaves it; no thread of our own.
    if (!audio->setNotifications(buffer, ends, &DsStreamSink::notifyThunk, this)) {
        DSLsinkRelease();
        DSLstop(channel_);
        return 0;
    }
    return 1;
}

int32_t DsStreamSink::DSLsinkRelease() {
    int32_t buffer;
    {
        std::lock_guard g(lock_);
        if (state_ == -1) return 0;
        // Silent before it reads as closed: a headless mix that waited for this close must not
        // play the ring on while the rest of the release waits for the notifications.
        DSLstop(channel_);
        state_ = -1;
        producing_ = false;
        playing_ = false;
        buffer = buffer_;
        buffer_ = 0;
    }
    cv_.notify_all();
    // Waits until no notification of this sink runs any more.
    if (host::Audio* audio = DSLaudio()) audio->setNotifications(buffer, {}, nullptr, nullptr);
    return 1;
}

int32_t DsStreamSink::DSLsinkWrite(std::span<const uint8_t> data, int32_t, int32_t, int32_t) {
    std::unique_lock g(lock_);
    waiting_ = true;
    cv_.notify_all();
    cv_.wait(g, [&] { return state_ == -1 || free_ > 0 || interrupted_; });
    waiting_ = false;
    if (state_ == -1) return 0;
    if (interrupted_) {
        interrupted_ = false;
        return -1;
    }
    --free_;
    DSLwriteBuffer(channel_, writePos_, data);
    writePos_ = uint32_t((uint64_t(writePos_) + data.size()) % ringBytes_);
    if (!playing_) {
        DSLplay(channel_, 1);
        playing_ = true;
        applyLevels();
    }
    cv_.notify_all();
    return 1;
}

int32_t DsStreamSink::DSLsinkStop() {
    std::lock_guard g(lock_);
    if (state_ == -1) return 0;
    playing_ = false;
    // What was queued will not play: the ring starts empty, so the next write neither waits
    // for blocks that can no longer play nor lands in the middle of the ring.
    free_ = kBlocks;
    writePos_ = 0;
    cv_.notify_all();
    return DSLstop(channel_);
}

int32_t DsStreamSink::DSLsinkPause() {
    std::lock_guard g(lock_);
    producing_ = false;
    cv_.notify_all();
    return 0;
}

int32_t DsStreamSink::DSLsinkResume() {
    std::lock_guard g(lock_);
    if (state_ == 0) producing_ = true;
    return 0;
}

void DsStreamSink::applyLevels() {
    DSLsetVolume(channel_, std::max(left_, right_));
    DSLsetPan(channel_, right_ - left_);
}

int32_t DsStreamSink::DSLsinkSetLR(int32_t left, int32_t right) {
    std::lock_guard g(lock_);
    left_ = left;
    right_ = right;
    if (state_ == 0) applyLevels();
    return 0;
}

int32_t DsStreamSink::DSLsinkPlayPos(int32_t frames) {
    std::lock_guard g(lock_);
    if (ringBytes_ == 0 || blockAlign_ == 0) return 0;
    const int64_t at = (int64_t(writePos_) + int64_t(frames) * blockAlign_) % int64_t(ringBytes_);
    return int32_t((at < 0 ? at + ringBytes_ : at) / blockAlign_);
}

int32_t DsStreamSink::DSLsinkSetLength(int32_t frames) {
    DSLsetWrapLength(channel_, frames);
    return 1;
}

int32_t DsStreamSink::DSLsinkSetRange(int32_t start, int32_t end) {
    DSLsetCounterLoop(channel_, start, end);
    return 1;
}

int32_t DsStreamSink::DSLsinkSetLoop(int32_t start, int32_t end) {
    DSLsetLoopPoints(channel_, start, end);
    return 1;
}

void DsStreamSink::DSLsinkInterrupt() {
    std::lock_guard g(lock_);
    interrupted_ = true;
    cv_.notify_all();
}

bool DsStreamSink::DSLsinkPlaying() {
    std::lock_guard g(lock_);
    return playing_;
}

int32_t DsStreamSink::freeBlocks() {
    std::lock_guard g(lock_);
    return free_;
}

void DsStreamSink::notifyThunk(void* user, int32_t index) {
    auto* self = static_cast<DsStreamSink*>(user);
    if (index == host::kAudioSettle) self->settle();
    else self->onBlockPlayed();
}

void DsStreamSink::onBlockPlayed() {
    std::lock_guard g(lock_);
    if (state_ == -1) return;
    const int32_t before = free_;
    free_ = std::min(free_ + 1, kBlocks);
    cv_.notify_all();
    if (before == kBlocks - 1) {
        // Underrun: every block has played and nothing new was queued.
        if (host::Audio* audio = DSLaudio()) {
            audio->stop(buffer_);
            audio->setCursor(buffer_, 0);
        }
        writePos_ = 0;
        playing_ = false;
    }
}

// In virtual time the mixer waits here before each stretch until the writer has filled
// every free block and waits for the next, or has stopped producing, or has closed the sink,
// so that a run's output does not depend on how fast the decode thread happened to be. A
// full ring alone is not enough: a writer that has just filled it may be about to close.
void DsStreamSink::settle() {
    std::unique_lock g(lock_);
    // Bounded, so that a writer that never comes back cannot hang a headless run.
    cv_.wait_for(g, std::chrono::seconds(10), [&] { return state_ == -1 || !producing_ || (free_ == 0 && waiting_); });
}
