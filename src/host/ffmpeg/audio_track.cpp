/*
 * Decodes a movie's sound on a thread of its own, converts it to 16-bit stereo at the mixer's rate
 * and feeds it to a looping ring buffer. open comes first and makes the ring; start launches
 * produce at a given time and waits for the first lap, and play lets it be heard. The mixer's
 * counter tells put how far it may write, and notify wakes it as blocks are played. lock_ guards
 * the written position, the end mark and the run flags between the threads.
 */
#include "host/ffmpeg/audio_track.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

extern "C" {
#include <libswresample/swresample.h>
}

#include "host/audio.h"
#include "host/movies.h"

namespace host::ff {

namespace {
constexpr int32_t kRate = Audio::kRate;
constexpr uint32_t kFrameBytes = 4;
// Leading silence a sound track may ask for before its first sample.
constexpr int64_t kMaxLeadFrames = int64_t(kRate) * 60;

// Multiplies before dividing to keep parts of a second: 5000000 (half a second) gives kRate / 2
// frames.
int64_t framesOf100ns(int64_t t) { return t * kRate / 10000000; }
}  // namespace

// The thread is joined first, since it uses swr_ and the buffer. The notification carries this
// object's pointer, so it is cleared before the buffer is released.
AudioTrack::~AudioTrack() {
    halt();
    if (buffer_) {
        audio_.setNotifications(buffer_, {}, nullptr, nullptr);
        audio_.releaseBuffer(buffer_);
    }
    if (swr_) ff::api().swr_free(&swr_);
}

// Runs in open and again on the producer's thread at each start, giving a fresh decoder. An origin
// from an earlier open is put back, so times keep the same base across restarts.
bool AudioTrack::reopen(std::string& error) {
    const int64_t origin = in_.origin100ns();
    const bool had = in_.stream() != nullptr;
    if (!in_.open(file_, AVMEDIA_TYPE_AUDIO, error)) return false;
    if (had) in_.setOrigin100ns(origin);
    dec_ = in_.openDecoder(error);
    return dec_ != nullptr;
}

bool AudioTrack::open(const InputFile& file, std::string& error) {
    file_ = file;
    if (!reopen(error)) return false;
    buffer_ = audio_.createBuffer(PcmFormat{2, 16, kRate}, kRingFrames * kFrameBytes);
    if (!buffer_) {
        error = "no sound buffer";
        return false;
    }
    std::array<uint32_t, kBlocks> ends{};
    // Each offset is the start of a block's last frame: block 0 reports at frame kBlockFrames - 1.
    for (uint32_t i = 0; i < kBlocks; ++i) ends[i] = (i + 1) * kBlockFrames * kFrameBytes - kFrameBytes;
    audio_.setNotifications(buffer_, ends, &AudioTrack::notify, this);
    return true;
}

// A block index just wakes the writer. kAudioSettle holds the caller until the ring is filled up
// to writeLimit(), or the track is stopping.
void AudioTrack::notify(void* user, int32_t index) {
    auto* self = static_cast<AudioTrack*>(user);
    std::unique_lock g(self->lock_);
    if (index != kAudioSettle) {
        self->cv_.notify_all();
        return;
    }
    // Bounded, so that a stuck decoder cannot hang a headless run.
    self->cv_.wait_for(g, std::chrono::seconds(10),
                       [&] { return self->quit_ || !self->running_ || int64_t(self->written_) >= self->writeLimit(); });
}

// Takes the start time in 100 ns units. The counter and written_ both restart at 0, because
// writeLimit() and put compare them. A failed decode still ends in silence being written, which
// satisfies the wait below.
void AudioTrack::start(int64_t t) {
    halt();
    const std::vector<uint8_t> zeros(kRingFrames * kFrameBytes, 0);
    audio_.write(buffer_, 0, zeros);
    audio_.setCursor(buffer_, 0);
    audio_.setCounterValue(buffer_, 0);
    {
        std::lock_guard g(lock_);
        quit_ = false;
        running_ = true;
        eof_ = false;
        written_ = 0;
        endFrames_ = 0;
    }
    thread_ = std::thread(&AudioTrack::produce, this, t);
    // The first lap is written before anything plays.
    std::unique_lock g(lock_);
    cv_.wait_for(g, std::chrono::seconds(2), [&] { return !running_ || written_ >= kRingFrames; });
}

// Setting quit_ makes put return false, which is what gets produce out of its closing silence
// loop; without it the join would not return. Works with no thread running, but must not be called
// on the producer's own thread.
void AudioTrack::halt() {
    {
        std::lock_guard g(lock_);
        quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard g(lock_);
        running_ = false;
    }
    if (buffer_) audio_.stop(buffer_);
}

void AudioTrack::play() {
    if (buffer_) audio_.play(buffer_, true);
}

void AudioTrack::pause() {
    if (buffer_) audio_.stop(buffer_);
}

// The ring is refilled block by block, when the mixer reports a block played: the writer
// may go a whole ring past the start of the block that plays.
int64_t AudioTrack::writeLimit() const {
    const int64_t played = std::max<int64_t>(audio_.counter(buffer_), 0);
    // Rounds down to the start of the playing block: with kBlockFrames + 10 played, the limit is
    // kBlockFrames + kRingFrames, so that block is not overwritten while it sounds.
    return played / kBlockFrames * kBlockFrames + kRingFrames;
}

// Time in 100 ns units since start(), not since the beginning of the track: the start time is not
// added.
int64_t AudioTrack::played() const {
    const int64_t frames = std::max<int64_t>(audio_.counter(buffer_), 0);
    return frames * 10000000 / kRate;
}

bool AudioTrack::ended() const {
    std::lock_guard g(lock_);
    // The decoder finishes ahead of the sound, so eof_ alone is not enough; the counter must also
    // pass the last real frame.
    return eof_ && uint64_t(std::max<int64_t>(audio_.counter(buffer_), 0)) >= endFrames_;
}

void AudioTrack::setVolume(int32_t mB) {
    if (buffer_) audio_.setVolume(buffer_, mB);
}

void AudioTrack::setPan(int32_t pan) {
    if (buffer_) audio_.setPan(buffer_, pan);
}

// Blocks while the ring is full and writes in pieces as room appears. False means only that halt
// asked to stop; zero frames succeed at once.
bool AudioTrack::put(const int16_t* samples, uint32_t frames) {
    while (frames > 0) {
        uint64_t at;
        uint32_t n;
        {
            std::unique_lock g(lock_);
            int64_t room = 0;
            cv_.wait(g, [&] {
                if (quit_) return true;
                const int64_t played = std::max<int64_t>(audio_.counter(buffer_), 0);
                // Behind the cursor (the device ran dry): what was missed is skipped.
                if (played > int64_t(written_)) written_ = uint64_t(played);
                room = writeLimit() - int64_t(written_);
                return room > 0;
            });
            if (quit_) return false;
            at = written_;
            n = std::min<uint32_t>(frames, uint32_t(room));
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples);
        audio_.write(buffer_, uint32_t(at % kRingFrames) * kFrameBytes, {bytes, size_t(n) * kFrameBytes});
        {
            std::lock_guard g(lock_);
            // Advanced only after the copy, so those waiting on written_ count frames already in
            // the ring.
            written_ += n;
        }
        cv_.notify_all();
        samples += size_t(n) * 2;
        frames -= n;
    }
    return true;
}

void AudioTrack::produce(int64_t from) {
    std::string error;
    bool ok = reopen(error);
    if (ok && from > 0) in_.seek(from);
    PacketPtr pkt(ff::api().av_packet_alloc());
    FramePtr frame(ff::api().av_frame_alloc());
    ok = ok && pkt && frame;
    std::vector<int16_t> out;
    bool first = true, drained = false;
    int64_t drop = 0;  // output frames still to skip (before from)
    AVChannelLayout inLayout{};
    int inFormat = -1, inRate = 0;
    auto emit = [&](const uint8_t* const* data, int samples) -> bool {
        const int cap = ff::api().swr_get_out_samples(swr_, samples);
        if (cap <= 0) return true;
        out.resize(size_t(cap) * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int got = ff::api().swr_convert(swr_, dst, cap, const_cast<const uint8_t**>(data), samples);
        if (got <= 0) return true;
        // With 1000 frames to drop and 400 converted, all 400 are skipped, 600 remain, and put
        // gets 0 frames.
        int64_t skip = std::min<int64_t>(drop, got);
        drop -= skip;
        return put(out.data() + skip * 2, uint32_t(got - skip));
    };
    while (ok) {
        const int r = ff::api().avcodec_receive_frame(dec_.get(), frame.get());
        if (r == AVERROR(EAGAIN)) {
            if (in_.read(pkt.get())) {
                ff::api().avcodec_send_packet(dec_.get(), pkt.get());  // a damaged packet is skipped
                ff::api().av_packet_unref(pkt.get());
            } else if (!drained) {
                drained = true;
                // A null packet makes the decoder give up the frames it still holds; it is sent
                // once.
                ff::api().avcodec_send_packet(dec_.get(), nullptr);
            } else {
                break;
            }
            continue;
        }
        if (r < 0) break;
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0) continue;
        // The converter is made at the first usable frame and again when the format, rate or
        // layout differs from the one it was set up for.
        if (!swr_ || frame->format != inFormat || frame->sample_rate != inRate ||
            ff::api().av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0) {
            ff::api().av_channel_layout_uninit(&inLayout);
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                ff::api().av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
            else ff::api().av_channel_layout_copy(&inLayout, &frame->ch_layout);
            inFormat = frame->format;
            inRate = frame->sample_rate;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            ff::api().swr_free(&swr_);
            if (ff::api().swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kRate, &inLayout,
                                              AVSampleFormat(inFormat), inRate, 0, nullptr) < 0 ||
                ff::api().swr_init(swr_) < 0) {
                Movies::log("movie sound: cannot convert %s", file_.path.c_str());
                break;
            }
        }
        if (first) {
            first = false;
            const int64_t ts = frame->best_effort_timestamp;
            // From 20000000 with a first frame at 15000000, the gap is -22050 at 44100 Hz, so that
            // many frames are dropped; at 25000000 as much silence goes in first. Without a
            // timestamp, or with a lead beyond kMaxLeadFrames, sound starts at once.
            const int64_t gap = ts != AV_NOPTS_VALUE ? framesOf100ns(in_.to100ns(ts)) - framesOf100ns(from) : 0;
            if (gap > 0 && gap <= kMaxLeadFrames) {
                const std::vector<int16_t> silence(size_t(gap) * 2, 0);
                if (!put(silence.data(), uint32_t(gap))) break;
            } else if (gap < 0) {
                drop = -gap;
            }
        }
        if (!emit(frame->extended_data, frame->nb_samples)) break;
    }
    if (swr_) emit(nullptr, 0);  // what the converter still holds
    ff::api().av_channel_layout_uninit(&inLayout);
    {
        std::lock_guard g(lock_);
        eof_ = true;
        // Taken before the padding below, so ended() does not count that silence as part of the
        // track.
        endFrames_ = written_;
    }
    cv_.notify_all();
    // After the end the ring is kept full of silence, so a looping buffer never plays old sound.
    const std::vector<int16_t> silence(kBlockFrames * 2, 0);
    while (put(silence.data(), kBlockFrames)) {}
}

}  // namespace host::ff
