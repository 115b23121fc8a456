/*
 * Decodes a movie's pictures one ahead and scales the current one on request. next_ waits with its
 * time in nextTime_ until advanceTo() reaches it, and the swap then makes it cur_; picture()
 * converts cur_ and keeps the result for repeated calls at the same size. open() must succeed
 * first, and the calls share decoder and frames without a lock, so a track belongs to one thread
 * at a time.
 */
#include "host/ffmpeg/video_track.h"

#include <cstring>
#include <utility>

#include "host/movies.h"

namespace host::ff {
namespace {
// The row alignment of FFmpeg's widest vector code, as its own frame buffers use.
constexpr int kRowAlign = 64;
}  // namespace

VideoTrack::~VideoTrack() {
    if (sws_) ff::api().sws_freeContext(sws_);
}

bool VideoTrack::open(const InputFile& file, std::string& error) {
    file_ = file;
    if (!in_.open(file, AVMEDIA_TYPE_VIDEO, error)) return false;
    dec_ = in_.openDecoder(error);
    if (!dec_) return false;
    pkt_.reset(ff::api().av_packet_alloc());
    cur_.reset(ff::api().av_frame_alloc());
    next_.reset(ff::api().av_frame_alloc());
    if (!pkt_ || !cur_ || !next_) {
        error = "out of memory";
        return false;
    }
    width_ = in_.stream()->codecpar->width;
    height_ = in_.stream()->codecpar->height;
    AVRational rate = in_.stream()->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = in_.stream()->r_frame_rate;
    // The rate is inverted to a duration: 25/1 becomes 1/25 s, or 400000, which is also the
    // fallback when no rate is known.
    frameDur_ = (rate.num > 0 && rate.den > 0) ? ff::api().av_rescale_q(1, av_inv_q(rate), k100ns) : 400000;
    if (frameDur_ <= 0) frameDur_ = 400000;
    decodeNext();
    if (!haveNext_) {
        error = "no picture decodes";
        return false;
    }
    return true;
}

// Input::open() sets the origin from the stream again, so the old one is put back to keep times on
// the same zero.
bool VideoTrack::restart() {
    std::string error;
    const int64_t origin = in_.origin100ns();
    haveCur_ = haveNext_ = eof_ = drained_ = converted_ = false;
    if (!in_.open(file_, AVMEDIA_TYPE_VIDEO, error)) return false;
    in_.setOrigin100ns(origin);
    dec_ = in_.openDecoder(error);
    return dec_ != nullptr;
}

// Asks the decoder for a picture first and feeds it a packet when it answers EAGAIN. A picture
// without a stamp follows the current one: 800000 + 400000 gives 1200000.
bool VideoTrack::decodeNext() {
    haveNext_ = false;
    if (eof_ || !dec_) return false;
    for (;;) {
        const int r = ff::api().avcodec_receive_frame(dec_.get(), next_.get());
        if (r == 0) {
            const int64_t ts = next_->best_effort_timestamp;
            nextTime_ = ts != AV_NOPTS_VALUE ? in_.to100ns(ts) : (haveCur_ ? curTime_ + frameDur_ : 0);
            haveNext_ = true;
            return true;
        }
        if (r != AVERROR(EAGAIN)) break;  // the end, or a decoder that cannot go on
        if (in_.read(pkt_.get())) {
            ff::api().avcodec_send_packet(dec_.get(), pkt_.get());  // a damaged packet is skipped
            ff::api().av_packet_unref(pkt_.get());
        } else if (!drained_) {
            // The null packet makes the decoder release the pictures it still holds back; the loop
            // goes on to collect them.
            drained_ = true;
            ff::api().avcodec_send_packet(dec_.get(), nullptr);
        } else {
            break;
        }
    }
    eof_ = true;
    endTime_ = haveCur_ ? curTime_ + frameDur_ : 0;
    return false;
}

bool VideoTrack::advanceTo(int64_t t) {
    bool changed = false;
    // With pictures at 0, 400000, 800000 and 1200000, t = 1000000 stops at 800000 with 1200000
    // waiting. curTime_ is set before decodeNext(), which uses it for unstamped pictures and for
    // endTime_.
    while (haveNext_ && nextTime_ <= t) {
        std::swap(cur_, next_);
        curTime_ = nextTime_;
        haveCur_ = true;
        converted_ = false;
        changed = true;
        decodeNext();
    }
    return changed;
}

void VideoTrack::seek(int64_t t) {
    if (t > 0 && in_.seek(t)) {
        // Drops pictures from before the jump and lets a drained decoder take packets again.
        ff::api().avcodec_flush_buffers(dec_.get());
        haveCur_ = haveNext_ = eof_ = drained_ = converted_ = false;
        decodeNext();
        // A key frame after t (a file that seeks loosely): decode from the start instead.
        if (haveNext_ && nextTime_ > t) {
            if (!restart()) return;
            decodeNext();
        }
    } else {
        if (!restart()) return;
        decodeNext();
    }
    advanceTo(t);
}

const uint8_t* VideoTrack::picture(int32_t w, int32_t h) {
    if (!haveCur_ || w <= 0 || h <= 0 || w > Movies::kMaxSide || h > Movies::kMaxSide) return nullptr;
    const AVFrame* f = cur_.get();
    if (f->width <= 0 || f->height <= 0 || !f->data[0]) return nullptr;
    if (converted_ && w == outW_ && h == outH_) return shown_;
    if (!sws_ || f->width != srcW_ || f->height != srcH_ || f->format != srcFmt_ || w != outW_ || h != outH_) {
        // Cleared first so that a failure below forces a rebuild on the next call: w is above 0
        // and cannot match outW_.
        shown_ = nullptr;
        outW_ = outH_ = 0;
        sws_ = ff::api().sws_getCachedContext(sws_, f->width, f->height, AVPixelFormat(f->format), w, h,
                                              AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!sws_) return nullptr;
        out_.reset(ff::api().av_frame_alloc());
        if (!out_) return nullptr;
        out_->format = AV_PIX_FMT_BGRA;
        out_->width = w;
        out_->height = h;
        if (ff::api().av_frame_get_buffer(out_.get(), kRowAlign) < 0) {
            out_.reset();
            return nullptr;
        }
        // Rows that come out packed are handed on as they are; others are copied out.
        const size_t row = size_t(w) * 4;
        // At w = 100 a row is 400 bytes but takes 448 when aligned to 64, so it is copied; at w =
        // 640 it is 2560, already a multiple, and out_ is shown directly.
        if (size_t(out_->linesize[0]) == row) {
            rgb_ = {};
            shown_ = out_->data[0];
        } else {
            rgb_.assign(row * size_t(h), 0);
            shown_ = rgb_.data();
        }
        srcW_ = f->width;
        srcH_ = f->height;
        srcFmt_ = f->format;
        outW_ = w;
        outH_ = h;
    }
    ff::api().sws_scale(sws_, f->data, f->linesize, 0, f->height, out_->data, out_->linesize);
    if (shown_ == rgb_.data()) {
        const size_t row = size_t(w) * 4, pitch = size_t(out_->linesize[0]);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(rgb_.data() + size_t(y) * row, out_->data[0] + size_t(y) * pitch, row);
    }
    converted_ = true;
    // The pointer belongs to the track, and a later conversion may overwrite or free what it
    // points to.
    return shown_;
}

}  // namespace host::ff
