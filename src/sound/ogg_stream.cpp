#include "sound/ogg_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/system/work_meter.h"
#include "sound/dsl.h"
#include "sound/sound_files.h"
#include "sound/stream_sink.h"

namespace {

// Vorbis lays out a frame's channels in an order of its own (front left, centre, front right,
// then the rest); the buffer's speaker mask (DSLmakePcmFormat) plays them in the order of the
// speakers' bits. For each channel count, the Vorbis channel of each place in that order.
constexpr uint8_t kVorbisOrder[9][8] = {
    {},
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 5, 3, 4},
    {0, 2, 1, 6, 5, 3, 4},
    {0, 2, 1, 7, 5, 6, 3, 4},
};

// Puts the whole 16-bit frames of pcm in the speaker order.
void toSpeakerOrder(uint8_t* pcm, size_t bytes, int32_t channels) {
    if (channels < 3 || channels > 8 || channels == 4) return;  // four are in the same order
    const size_t frame = size_t(channels) * 2;
    const uint8_t* from = kVorbisOrder[channels];
    uint8_t in[16];
    for (size_t at = 0; at + frame <= bytes; at += frame) {
        std::memcpy(in, pcm + at, frame);
        for (int32_t c = 0; c < channels; ++c) std::memcpy(pcm + at + size_t(c) * 2, in + size_t(from[c]) * 2, 2);
    }
}

}  // namespace

OggStream::OggStream() : source_{}, vf_{} {}

OggStream::~OggStream() {
    DSLoggClose();
    joinThread();
    closeDecoder();
}

void OggStream::closeDecoder() {
    if (vfOpen_) ov_clear(&vf_);
    std::memset(&vf_, 0, sizeof vf_);
    vfOpen_ = false;
}

void OggStream::joinThread() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// The window title belongs to the platform shell; the stream objects leave it alone.
void OggStream::DSLoggSetOwner(const host::Display*, std::string_view) {}

int32_t OggStream::DSLoggExists(std::string_view name) { return SNDfileExists(name) ? 1 : 0; }

int32_t OggStream::DSLoggSetSink(StreamSink* sink) {
    std::lock_guard g(msgLock_);
    if (state_ != kOggStopped || running_) return 0;
    sink_ = sink;
    return 1;
}

int32_t OggStream::DSLoggSetCallback(StreamCallback cb, void* user) {
    std::lock_guard g(msgLock_);
    if (state_ != kOggStopped || running_) return 0;
    cb_ = cb;
    user_ = user;
    return 1;
}

int32_t OggStream::DSLoggOpen(std::string_view name) {
    if (!image_.empty()) return 0;
    std::vector<uint8_t> image;
    if (!SNDreadFile(name, image)) return 0;
    return DSLoggOpenImage(std::move(image));
}

int32_t OggStream::DSLoggOpenImage(std::vector<uint8_t> image) {
    if (!image_.empty() || vfOpen_ || image.empty() || image.size() > UINT32_MAX) return 0;
    image_ = std::move(image);
    source_ = OggMemorySource{image_, 0};
    bytesDecoded_ = 0;
    work_.assign(size_t(kWorkBytes), 0);
    pending_ = 0;
    samplePos_ = 0;
    jumpOffset_ = jumpTarget_ = -1;
    std::memset(&vf_, 0, sizeof vf_);
    // On failure vorbisfile has already cleared the decoder.
    if (ov_open_callbacks(&source_, &vf_, nullptr, 0, OGGmemoryCallbacks()) != 0) {
        std::memset(&vf_, 0, sizeof vf_);
        DSLoggClose();
        return 0;
    }
    vfOpen_ = true;
    return 1;
}

int32_t OggStream::DSLoggClose() {
    if (image_.empty()) return 0;
    DSLoggStopWait();
    closeDecoder();
    image_.clear();
    source_ = OggMemorySource{};
    return 1;
}

int32_t OggStream::DSLoggStart() {
    {
        std::lock_guard g(msgLock_);
        if (state_ != kOggStopped || running_ || !sink_ || !cb_) return 0;
    }
    joinThread();
    if (!vfOpen_) return 0;
    bytesDecoded_ = 0;
    work_.assign(size_t(kWorkBytes), 0);
    pending_ = 0;
    samplePos_ = 0;
    jumpOffset_ = jumpTarget_ = -1;
    sinkOpened_ = sinkFailed_ = end_ = seeked_ = false;
    // Playing from here on, so that commands sent before the thread runs are queued for it.
    state_ = kOggPlaying;
    {
        std::lock_guard g(msgLock_);
        running_ = true;
    }
    try {
        thread_ = std::thread(&OggStream::threadMain, this);
    } catch (const std::system_error&) {
        std::lock_guard g(msgLock_);
        running_ = false;
        state_ = kOggStopped;
        return 0;
    }
    return 1;
}

int32_t OggStream::DSLoggSendMsg(int32_t id, int32_t value) {
    uint64_t seq;
    {
        std::lock_guard g(msgLock_);
        if (!running_) return 1;
        seq = ++posted_;
        queue_.push_back({id, value, seq});
    }
    msgCv_.notify_all();
    // A thread waiting in the sink for a free block takes its commands at once.
    if (sink_) sink_->DSLsinkInterrupt();
    std::unique_lock g(msgLock_);
    msgCv_.wait(g, [&] { return handled_ >= seq || !running_; });
    return 1;
}

int32_t OggStream::DSLoggStopWait() {
    bool running;
    {
        std::lock_guard g(msgLock_);
        running = running_;
    }
    if (state_ != kOggStopped && running) DSLoggSendMsg(kMsgStop, 0);
    joinThread();
    return 1;
}

int32_t OggStream::DSLoggPause() {
    if (state_ == kOggPlaying) DSLoggSendMsg(kMsgPause, 0);
    return 1;
}

int32_t OggStream::DSLoggResume() {
    if (state_ == kOggPaused) DSLoggSendMsg(kMsgResume, 0);
    return 1;
}

int32_t OggStream::DSLoggGetPcmPos() {
    const int32_t s = state_;
    if (s != kOggPlaying && s != kOggPaused) return -1;
    return int32_t(std::min<int64_t>(pcmPos_.load(), INT32_MAX));
}

int32_t OggStream::DSLoggSeek(int32_t frame) {
    const int32_t s = state_;
    if (s != kOggPlaying && s != kOggPaused) return 0;
    DSLoggSendMsg(kMsgSeek, frame);
    return 1;
}

int32_t OggStream::DSLoggSinkCall(int32_t left, int32_t right) { return sink_ ? sink_->DSLsinkSetLR(left, right) : 0; }

void OggStream::applyLoopStart(int32_t a) {
    const int64_t total = vfOpen_ ? ov_pcm_total(&vf_, -1) : -1;
    loopStart_ = a < 0 ? -1 : int32_t(total >= 0 ? std::min<int64_t>(a, total) : a);
    if (loopStart_ >= 0 && loopEnd_ >= 0 && loopStart_ > loopEnd_) loopEnd_ = loopStart_;
    if (sink_) sink_->DSLsinkSetRange(loopStart_, loopEnd_);
}

void OggStream::applyLoopEnd(int32_t a) {
    const int64_t total = vfOpen_ ? ov_pcm_total(&vf_, -1) : -1;
    const int64_t cap = total >= 0 ? std::min<int64_t>(total, INT32_MAX) : INT32_MAX;
    loopEnd_ = a < 0 ? int32_t(total >= 0 ? cap : -1) : int32_t(std::min<int64_t>(a, cap));
    if (loopStart_ >= 0 && loopEnd_ >= 0 && loopStart_ > loopEnd_) loopEnd_ = loopStart_;
    if (sink_) sink_->DSLsinkSetRange(loopStart_, loopEnd_);
}

bool OggStream::threadRunning() {
    std::lock_guard g(msgLock_);
    return running_;
}

// A running decode thread takes loop points as commands; otherwise they apply at once.
int32_t OggStream::DSLoggSetLoopStart(int32_t frame) {
    if (threadRunning()) DSLoggSendMsg(kMsgLoopStart, frame);
    else applyLoopStart(frame);
    return 1;
}

int32_t OggStream::DSLoggSetLoopEnd(int32_t frame) {
    if (threadRunning()) DSLoggSendMsg(kMsgLoopEnd, frame);
    else applyLoopEnd(frame);
    return 1;
}

void OggStream::callback(int32_t event, int32_t value) {
    if (cb_) cb_(event, value, user_);
}

void OggStream::handle(const Msg& m) {
    switch (m.id) {
        case kMsgStop:
            if (sink_) {
                sink_->DSLsinkStop();
                sink_->DSLsinkRelease();
            }
            state_ = kOggStopped;
            callback(kStreamProgress, 0);
            break;
        case kMsgPause:
            if (state_ == kOggPlaying) {
                if (sink_) sink_->DSLsinkPause();
                state_ = kOggPaused;
            }
            break;
        case kMsgResume:
            if (state_ == kOggPaused) {
                if (sink_) sink_->DSLsinkResume();
                state_ = kOggPlaying;
            }
            break;
        case kMsgSeek: {
            if (!vfOpen_ || state_ == kOggStopped) break;
            const int32_t f = std::max(m.value, 0);
            if (sink_) sink_->DSLsinkStop();
            bytesDecoded_ = 0;
            ov_pcm_seek(&vf_, f);
            // What was decoded before the seek is not sent; the piece goes on from f.
            pending_ = 0;
            jumpOffset_ = jumpTarget_ = -1;
            prevPos_ = ov_pcm_tell(&vf_);
            samplePos_ = int32_t(std::max<int64_t>(prevPos_, 0));
            end_ = false;
            seeked_ = true;
            callback(kStreamProgress, f);
            break;
        }
        case kMsgLoopStart: applyLoopStart(m.value); break;
        case kMsgLoopEnd: applyLoopEnd(m.value); break;
        default: break;
    }
}

bool OggStream::handleNext(std::unique_lock<std::mutex>& g) {
    if (queue_.empty()) return false;
    const Msg m = queue_.front();
    queue_.pop_front();
    g.unlock();
    handle(m);
    g.lock();
    handled_ = m.seq;
    msgCv_.notify_all();
    return true;
}

void OggStream::handleQueued(bool wait) {
    std::unique_lock g(msgLock_);
    if (wait) msgCv_.wait(g, [&] { return !queue_.empty(); });
    while (handleNext(g)) {}
}

void OggStream::retireCommands() {
    std::unique_lock g(msgLock_);
    while (handleNext(g)) {}
    running_ = false;
    msgCv_.notify_all();
}

// Commands between steps or while the sink is full; a pause holds the thread here. False once
// stopped.
bool OggStream::serviceCommands() {
    handleQueued(false);
    while (state_ == kOggPaused) handleQueued(true);
    return state_ != kOggStopped;
}

void OggStream::sendBlock(int32_t r, int32_t bpf) {
    if (!sinkOpened_) {
        const vorbis_info* vi = ov_info(&vf_, -1);
        if (!vi || !sink_->DSLsinkCreate(0, {vi->channels, 16, int32_t(vi->rate), kBlockBytes})) {
            sinkFailed_ = true;
            return;
        }
        sink_->DSLsinkSetLength(int32_t(std::clamp<int64_t>(ov_pcm_total(&vf_, -1), 0, INT32_MAX)));
        sink_->DSLsinkSetLoop(-1, -1);
        sinkOpened_ = true;
    }
    const bool jumpHere = jumpOffset_ >= 0 && jumpOffset_ < r;
    for (;;) {
        const int32_t w = sink_->DSLsinkWrite(std::span<const uint8_t>(work_.data(), size_t(r)), samplePos_,
                                              jumpHere ? jumpOffset_ : -1, jumpHere ? jumpTarget_ : -1);
        if (w != -1) break;
        // A pause holds the thread here too: a paused stream sends the sink nothing.
        serviceCommands();
        if (state_ == kOggStopped || seeked_) return;
    }
    pending_ -= r;
    samplePos_ += r / bpf;
    if (jumpOffset_ >= 0) {
        if (jumpOffset_ < r) {
            samplePos_ = (r - jumpOffset_) / bpf + jumpTarget_;
            jumpOffset_ = jumpTarget_ = -1;
        } else {
            jumpOffset_ -= r;
        }
    }
    std::memmove(work_.data(), work_.data() + r, size_t(pending_));
}

// Only the frames up to the loop end count, measured from where this step began, so a seek
// or a loop shorter than a step never overruns. Then back to the loop start, or the end.
int64_t OggStream::cutAtLoopEnd(int32_t bpf, bool over, int64_t pos, int64_t& frames) {
    frames = std::clamp<int64_t>(int64_t(loopEnd_) - prevPos_, 0, frames);
    const bool loop = loopStart_ >= 0 && loopStart_ < loopEnd_ && !(over && frames == 0 && prevPos_ <= loopStart_);
    jumpOffset_ = pending_ + int32_t(frames) * bpf;
    if (!loop) {
        end_ = true;
        jumpTarget_ = -1;
        return pos;
    }
    ov_pcm_seek(&vf_, loopStart_);
    jumpTarget_ = loopStart_;
    return ov_pcm_tell(&vf_);
}

void OggStream::decodeStep(Run& run) {
    // pending_ stays below one block plus one step, so a step always fits.
    const long n = ov_read(&vf_, reinterpret_cast<char*>(work_.data() + pending_), kStepBytes, 0, 2, 1, &run.bitstream);
    // A damaged file that keeps giving nothing ends instead of spinning.
    run.idleSteps = n > 0 ? 0 : run.idleSteps + 1;
    if (n > 0) work::chargeDecoded(n);
    const bool over = n == 0 || (n < 0 && n != OV_HOLE) || run.idleSteps > 64;
    int64_t frames = n > 0 ? n / run.bpf : 0;
    toSpeakerOrder(work_.data() + pending_, size_t(frames * run.bpf), run.bpf / 2);
    int64_t p = ov_pcm_tell(&vf_);
    if (p >= loopEnd_ || over) p = cutAtLoopEnd(run.bpf, over, p, frames);
    const int32_t b = int32_t(frames) * run.bpf;
    pending_ += b;
    bytesDecoded_ += b;
    prevPos_ = p;
    pcmPos_ = p;
}

// A full block, or what is left at the end, goes to the sink.
OggStream::Next OggStream::sendFullBlock(const Run& run) {
    if (!end_ && pending_ < kBlockBytes) return Next::Go;
    const int32_t r = std::min(pending_, kBlockBytes);
    if (r > 0) sendBlock(r, run.bpf);
    if (sinkFailed_ || state_ == kOggStopped) return Next::Stop;
    if (seeked_) {
        seeked_ = false;
        return Next::Again;
    }
    return Next::Go;
}

void OggStream::reportSecond(Run& run) {
    const int64_t s = bytesDecoded_ / run.bps;
    if (s == run.lastSecond) return;
    callback(kStreamProgress, 0);
    run.lastSecond = s;
}

void OggStream::playLoop(Run& run) {
    callback(kStreamProgress, 0);
    ov_pcm_seek(&vf_, 0);
    prevPos_ = ov_pcm_tell(&vf_);
    pcmPos_ = prevPos_;
    for (;;) {
        if (end_ && pending_ <= 0) return;
        if (!end_) decodeStep(run);
        const Next next = sendFullBlock(run);
        if (next == Next::Stop) return;
        if (next == Next::Again) continue;
        reportSecond(run);
        if (!serviceCommands()) return;
        seeked_ = false;
    }
}

// Silent blocks push every block of real sound through before the release.
void OggStream::drainSink() {
    std::fill(work_.begin(), work_.begin() + kBlockBytes, 0);
    const std::span<const uint8_t> silence(work_.data(), size_t(kBlockBytes));
    const int32_t count = sink_->DSLsinkBlockCount() + 1;
    for (int32_t i = 0; i < count && state_ != kOggStopped; ++i) {
        while (sink_->DSLsinkWrite(silence, samplePos_, -1, -1) == -1) {
            if (!serviceCommands()) break;
        }
    }
}

// Played out (or failed) rather than stopped: drain, release and tell the owner.
void OggStream::finishPlay() {
    if (state_ == kOggStopped) return;
    if (end_ && !sinkFailed_) drainSink();
    if (state_ == kOggStopped) return;
    // Stopped before the sink closes: a headless mix waits for the close, and whoever reads
    // the stream after it must find it stopped.
    state_ = kOggStopped;
    sink_->DSLsinkRelease();
    callback(kStreamProgress, 0);
    callback(kStreamEnded, 0);
}

void OggStream::threadMain() {
    const vorbis_info* vi = ov_info(&vf_, -1);
    Run run;
    run.bpf = (vi ? vi->channels : 0) * 2;
    run.bps = vi ? int64_t(vi->rate) * run.bpf : 0;
    if (run.bpf > 0 && run.bps > 0) playLoop(run);
    finishPlay();
    closeDecoder();
    pcmPos_ = -1;
    retireCommands();
}

int32_t OggStream::DSLoggDecodeToChannel(int32_t ch) {
    {
        std::lock_guard g(msgLock_);
        if (running_) return 0;
    }
    joinThread();
    if (!vfOpen_ || !DSLchannel(ch)) return 0;
    const vorbis_info* vi = ov_info(&vf_, -1);
    const int64_t total = ov_pcm_total(&vf_, -1);
    if (!vi || vi->channels < 1 || total <= 0) return 0;
    const uint64_t length = uint64_t(total) * uint64_t(vi->channels) * 2;
    if (length > UINT32_MAX) return 0;
    DSLsetChannelFormat(ch, DSLmakePcmFormat(vi->channels, 16, int32_t(vi->rate)), uint32_t(length));
    DSLsetWrapLength(ch, int32_t(total));
    DSLsetCounterLoop(ch, -1, -1);
    DSLsetLoopPoints(ch, loopStart_, loopEnd_);
    if (!DSLcreateBuffer(ch)) return 0;
    ov_pcm_seek(&vf_, 0);
    bytesDecoded_ = 0;
    work_.resize(size_t(kWorkBytes));
    uint32_t written = 0;
    int bitstream = 0;
    while (written < length) {
        const long n = ov_read(&vf_, reinterpret_cast<char*>(work_.data()), kStepBytes, 0, 2, 1, &bitstream);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        work::chargeDecoded(n);
        // Never more than the buffer holds: a write past its end would wrap onto the start.
        const uint32_t m = uint32_t(std::min<uint64_t>(uint64_t(n), length - written));
        toSpeakerOrder(work_.data(), m, vi->channels);
        DSLwriteBuffer(ch, written, std::span<const uint8_t>(work_.data(), m));
        written += m;
    }
    bytesDecoded_ = int32_t(std::min<uint64_t>(written, INT32_MAX));
    // The rest of a new buffer is already silence.
    return 1;
}

namespace {
std::array<std::unique_ptr<OggStream>, kOggTableSize> gOggTable;
}

int32_t DSLoggTableInit() {
    for (auto& e : gOggTable) e.reset();
    return 1;
}

void DSLoggTableFree() {
    for (auto& e : gOggTable) e.reset();
}

StreamSource* DSLoggNew() {
    for (auto& e : gOggTable) {
        if (e) continue;
        e = std::make_unique<OggStream>();
        return e.get();
    }
    return nullptr;
}

void DSLoggDelete(StreamSource* s) {
    if (!s) return;
    for (auto& e : gOggTable)
        if (e.get() == s) e.reset();
}
