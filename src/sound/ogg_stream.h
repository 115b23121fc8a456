#pragma once
// Ogg stream objects: one Ogg Vorbis file held whole in memory, decoded either whole into a
// channel's buffer on the caller's thread, or streamed by a decode thread of its own into a
// stream sink, with a loop region in frames. The owner commands the thread (stop, pause,
// resume, seek, loop points) and waits for each command to be handled.
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "sound/ogg_memory.h"

namespace host {
class Display;
}
class StreamSink;

// What DSLoggGetState reports.
enum OggState : int32_t { kOggStopped = 0, kOggPlaying = 1, kOggPaused = 2 };

// Notification: kStreamProgress with value 0 started, stopped or one more second decoded,
// with a value the new frame after a seek; kStreamEnded played to the end.
enum StreamEvent : int32_t { kStreamEnded = 1, kStreamProgress = 2 };
using StreamCallback = int32_t (*)(int32_t event, int32_t value, void* user);

class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual void DSLoggSetOwner(const host::Display* window, std::string_view title) = 0;
    virtual void DSLoggSetPaths(std::string_view a, std::string_view b, int32_t flag) = 0;
    virtual int32_t DSLoggKeyMode(int32_t ignored) = 0;
    virtual int32_t DSLoggPassValue(int32_t value) = 0;
    virtual int32_t DSLoggKeyMode2(int32_t ignored) = 0;
    virtual int32_t DSLoggPassValue2(int32_t value) = 0;
    virtual const char* DSLoggNoName(int32_t a, int32_t b) = 0;
    virtual void DSLoggNop(int32_t value) = 0;
    virtual int32_t DSLoggExists(std::string_view name) = 0;
    virtual int32_t DSLoggSetSink(StreamSink* sink) = 0;
    virtual int32_t DSLoggSetCallback(StreamCallback cb, void* user) = 0;
    virtual int32_t DSLoggOpen(std::string_view name) = 0;
    virtual int32_t DSLoggClose() = 0;
    virtual int32_t DSLoggGetState() = 0;
    virtual int32_t DSLoggStart() = 0;
    virtual int32_t DSLoggStopWait() = 0;
    virtual int32_t DSLoggPause() = 0;
    virtual int32_t DSLoggResume() = 0;
    virtual int32_t DSLoggGetPcmPos() = 0;
    virtual int32_t DSLoggSeek(int32_t frame) = 0;
    virtual int32_t DSLoggSinkCall(int32_t left, int32_t right) = 0;
    virtual int32_t DSLoggSetLoopStart(int32_t frame) = 0;
    virtual int32_t DSLoggSetLoopEnd(int32_t frame) = 0;
    virtual int32_t DSLoggDecodeToChannel(int32_t ch) = 0;
};

class OggStream final : public StreamSource {
public:
    static constexpr int32_t kWorkBytes = 262144;
    static constexpr int32_t kBlockBytes = 65536;
    static constexpr int32_t kStepBytes = 8192;

    OggStream();
    ~OggStream() override;

    void DSLoggSetOwner(const host::Display* window, std::string_view title) override;
    void DSLoggSetPaths(std::string_view, std::string_view, int32_t) override {}
    int32_t DSLoggKeyMode(int32_t) override { return 0; }
    int32_t DSLoggPassValue(int32_t value) override { return value; }
    int32_t DSLoggKeyMode2(int32_t) override { return 0; }
    int32_t DSLoggPassValue2(int32_t value) override { return value; }
    const char* DSLoggNoName(int32_t, int32_t) override { return nullptr; }
    void DSLoggNop(int32_t) override {}
    int32_t DSLoggExists(std::string_view name) override;
    int32_t DSLoggSetSink(StreamSink* sink) override;
    int32_t DSLoggSetCallback(StreamCallback cb, void* user) override;
    int32_t DSLoggOpen(std::string_view name) override;
    int32_t DSLoggClose() override;
    int32_t DSLoggGetState() override { return state_.load(); }
    int32_t DSLoggStart() override;
    int32_t DSLoggStopWait() override;
    int32_t DSLoggPause() override;
    int32_t DSLoggResume() override;
    int32_t DSLoggGetPcmPos() override;
    int32_t DSLoggSeek(int32_t frame) override;
    int32_t DSLoggSinkCall(int32_t left, int32_t right) override;
    int32_t DSLoggSetLoopStart(int32_t frame) override;
    int32_t DSLoggSetLoopEnd(int32_t frame) override;
    int32_t DSLoggDecodeToChannel(int32_t ch) override;

    // Opens an image already in memory (DSLoggOpen reads the file and calls this).
    int32_t DSLoggOpenImage(std::vector<uint8_t> image);
    int32_t loopStart() const { return loopStart_; }
    int32_t loopEnd() const { return loopEnd_; }

private:
    enum : int32_t { kMsgStop = 0x8000, kMsgPause, kMsgResume, kMsgSeek, kMsgLoopStart, kMsgLoopEnd };
    struct Msg {
        int32_t id;
        int32_t value;
        uint64_t seq;
    };

    // What one run of the decode thread keeps between its steps.
    struct Run {
        int32_t bpf = 0;  // bytes per frame
        int64_t bps = 0;  // bytes per second
        int bitstream = 0;
        int32_t idleSteps = 0;
        int64_t lastSecond = 0;
    };
    enum class Next { Go, Again, Stop };

    int32_t DSLoggSendMsg(int32_t id, int32_t value);
    bool threadRunning();
    void applyLoopStart(int32_t a);
    void applyLoopEnd(int32_t a);
    void threadMain();
    // The decode thread's parts: decoding, loop points, sending, draining, commands.
    void playLoop(Run& run);
    void decodeStep(Run& run);
    int64_t cutAtLoopEnd(int32_t bpf, bool over, int64_t pos, int64_t& frames);
    Next sendFullBlock(const Run& run);
    void sendBlock(int32_t bytes, int32_t bpf);
    void reportSecond(Run& run);
    void finishPlay();
    void drainSink();
    bool serviceCommands();
    void handle(const Msg& m);
    // Handles the first queued command outside the lock; false when there is none.
    bool handleNext(std::unique_lock<std::mutex>& g);
    // Handles every queued command; with wait, first waits for one.
    void handleQueued(bool wait);
    // The thread's last act: every command left is handled, then it stops taking them.
    void retireCommands();
    void callback(int32_t event, int32_t value);
    void closeDecoder();
    void joinThread();

    std::vector<uint8_t> image_;
    OggMemorySource source_;
    OggVorbis_File vf_;
    bool vfOpen_ = false;
    std::atomic<int32_t> state_{kOggStopped};
    StreamCallback cb_ = nullptr;
    void* user_ = nullptr;
    StreamSink* sink_ = nullptr;
    bool sinkOpened_ = false;
    bool sinkFailed_ = false;
    std::vector<uint8_t> work_;
    int32_t pending_ = 0;
    int32_t bytesDecoded_ = 0;
    int32_t samplePos_ = 0;
    int32_t loopStart_ = -1, loopEnd_ = -1;
    int32_t jumpOffset_ = -1, jumpTarget_ = -1;
    int64_t prevPos_ = 0;  // decoder position before the step under way
    bool end_ = false;
    bool seeked_ = false;
    std::atomic<int64_t> pcmPos_{-1};

    std::thread thread_;
    std::mutex msgLock_;
    std::condition_variable msgCv_;
    std::deque<Msg> queue_;
    uint64_t posted_ = 0, handled_ = 0;
    bool running_ = false;  // from DSLoggStart until the thread has handled its last command
};

// The object table: the master object and 32 streams.
inline constexpr int32_t kOggTableSize = 33;
int32_t DSLoggTableInit();
void DSLoggTableFree();
StreamSource* DSLoggNew();
void DSLoggDelete(StreamSource* s);
