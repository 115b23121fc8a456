#pragma once
// Stream sinks: where a stream's decode thread puts its blocks. DsStreamSink plays them
// gap-free through one channel whose buffer is a ring of 8 equal blocks; a count of free
// blocks paces the writer to the play cursor, and when every block has played and nothing
// new came, the sink stops and rewinds the buffer by itself.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

struct SinkFormat {
    int32_t channels;
    int32_t bitsPerSample;
    int32_t rate;
    int32_t blockSize;  // bytes
};

class StreamSink {
public:
    virtual ~StreamSink() = default;
    virtual int32_t DSLsinkCreate(int32_t unused, const SinkFormat& f) = 0;
    virtual int32_t DSLsinkRelease() = 0;
    // 1 written, 0 closed; -1 when interrupted before a block was free (nothing written:
    // the writer has commands waiting and writes again afterwards).
    virtual int32_t DSLsinkWrite(std::span<const uint8_t> data, int32_t samplePos, int32_t jumpOffset,
                                 int32_t jumpTarget) = 0;
    virtual int32_t DSLsinkStop() = 0;
    virtual int32_t DSLsinkPause() = 0;
    virtual int32_t DSLsinkResume() = 0;
    virtual int32_t DSLsinkSetLR(int32_t left, int32_t right) = 0;
    virtual int32_t DSLsinkBlockCount() = 0;
    virtual int32_t DSLsinkPlayPos(int32_t frames) = 0;
    virtual int32_t DSLsinkSetLength(int32_t frames) = 0;
    virtual int32_t DSLsinkSetRange(int32_t start, int32_t end) = 0;
    virtual int32_t DSLsinkSetLoop(int32_t start, int32_t end) = 0;
    // Wakes a write that waits for a free block; it returns -1.
    virtual void DSLsinkInterrupt() = 0;
    // 1 from the first write until a stop or an underrun.
    virtual bool DSLsinkPlaying() = 0;
};

class DsStreamSink final : public StreamSink {
public:
    static constexpr int32_t kBlocks = 8;

    explicit DsStreamSink(int32_t channel) : channel_(channel) {}
    ~DsStreamSink() override;

    int32_t DSLsinkCreate(int32_t unused, const SinkFormat& f) override;
    int32_t DSLsinkRelease() override;
    int32_t DSLsinkWrite(std::span<const uint8_t> data, int32_t samplePos, int32_t jumpOffset,
                         int32_t jumpTarget) override;
    int32_t DSLsinkStop() override;
    int32_t DSLsinkPause() override;
    int32_t DSLsinkResume() override;
    int32_t DSLsinkSetLR(int32_t left, int32_t right) override;
    int32_t DSLsinkBlockCount() override { return kBlocks; }
    int32_t DSLsinkPlayPos(int32_t frames) override;
    int32_t DSLsinkSetLength(int32_t frames) override;
    int32_t DSLsinkSetRange(int32_t start, int32_t end) override;
    int32_t DSLsinkSetLoop(int32_t start, int32_t end) override;
    void DSLsinkInterrupt() override;
    bool DSLsinkPlaying() override;

    int32_t channel() const { return channel_; }
    int32_t freeBlocks();

private:
    static void notifyThunk(void* user, int32_t index);
    void onBlockPlayed();
    void settle();
    void applyLevels();

    const int32_t channel_;
    std::mutex lock_;  // the ring state; a write and the underrun reset never interleave
    std::condition_variable cv_;
    int32_t state_ = -1;  // -1 closed, 0 open
    int32_t free_ = 0;
    bool interrupted_ = false;
    bool waiting_ = false;    // the writer waits in DSLsinkWrite for a free block
    bool producing_ = false;  // the writer is expected to write more (not paused, not released)
    bool playing_ = false;
    uint32_t writePos_ = 0;
    uint32_t ringBytes_ = 0;
    int32_t blockAlign_ = 0;
    int32_t buffer_ = 0;  // host buffer of the channel while open
    int32_t left_ = 0, right_ = 0;
};
