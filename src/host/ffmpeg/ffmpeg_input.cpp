/*
 * Feeds a movie's bytes to an FFmpeg demuxer and hands out the packets of one stream, with their
 * times. open() picks the byte source, wraps it in an I/O context whose callbacks come back to
 * readPacket() and seekFile(), then chooses the stream; openDecoder(), read(), seek() and the time
 * conversions build on that stream. The callbacks share pos_ without a lock, so one Input belongs
 * to one thread at a time.
 */
#include "host/ffmpeg/ffmpeg_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "common/regular_file.h"
#include "host/file_movie_bytes.h"
#include "host/movies.h"

namespace host::ff {

std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::api().av_strerror(code, buf, sizeof buf);
    return buf;
}

namespace {
void logLine(void* avcl, int level, const char* fmt, va_list vl) {
    // FFmpeg's level numbers rise as messages matter less, so this drops everything below a
    // warning.
    if (level > AV_LOG_WARNING) return;
    char line[1024];
    int prefix = 1;
    ff::api().av_log_format_line2(avcl, level, fmt, vl, line, sizeof line, &prefix);
    for (size_t n = std::strlen(line); n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'); --n) line[n - 1] = 0;
    Movies::log("ffmpeg: %s", line);
}
}  // namespace

void installLog() {
    static std::once_flag once;
    std::call_once(once, [] { ff::api().av_log_set_callback(&logLine); });
}

int Input::readPacket(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<Input*>(opaque);
    if (size <= 0) return 0;
    const int64_t n = self->bytes_->readAt(self->pos_, buf, size_t(size));
    if (n < 0) return AVERROR(EIO);
    // FFmpeg expects an end-of-file code here, as a read callback must not return 0 for the end.
    if (n == 0) return AVERROR_EOF;
    self->pos_ += n;
    return int(n);
}

int64_t Input::seekFile(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Input*>(opaque);
    const int64_t size = self->bytes_->size();
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    int64_t to = offset;
    // With pos_ at 1000, an offset of -200 from SEEK_CUR gives 800; -1200 gives -200 and is
    // refused below with pos_ unchanged.
    if (whence == SEEK_CUR) to += self->pos_;
    else if (whence == SEEK_END) to += size;
    else if (whence != SEEK_SET) return AVERROR(EINVAL);
    if (to < 0) return AVERROR(EINVAL);
    self->pos_ = to;
    return to;
}

namespace {
// Nested opens (playlists, references to other files) are refused.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }
}  // namespace

bool Input::open(const InputFile& file, AVMediaType type, std::string& error) {
    close();
    if (!load(error)) return false;
    installLog();
    if (file.bytes) {
        bytes_ = file.bytes;
    } else {
        // A movie is a regular file: a named pipe in its place would wait for a writer for ever.
        const gsx::RegularFile f = gsx::openRegularFile(file.path);
        if (!f) {
            error = "cannot open the file";
            if (f.fail != gsx::OpenFail::System) error += ": " + gsx::openFailText(f);
            return false;
        }
        bytes_ = std::make_shared<FileMovieBytes>(f.fd, int64_t(f.size));
    }
    pos_ = 0;
    constexpr int kBuffer = 32768;
    auto* buf = static_cast<uint8_t*>(ff::api().av_malloc(kBuffer));
    io_ = buf ? ff::api().avio_alloc_context(buf, kBuffer, 0, this, &Input::readPacket, nullptr, &Input::seekFile)
              : nullptr;
    fmt_ = io_ ? ff::api().avformat_alloc_context() : nullptr;
    if (!fmt_) {
        // Without an I/O context nothing owns buf yet, so it is freed here; otherwise close()
        // frees it through io_->buffer.
        if (!io_) ff::api().av_free(buf);
        close();
        error = "out of memory";
        return false;
    }
    fmt_->pb = io_;
    // Tells FFmpeg that the I/O context is ours: closing the format context leaves it alone and
    // close() frees it.
    fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt_->io_open = &refuseOpen;
    AVDictionary* opts = nullptr;
    ff::api().av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int r = ff::api().avformat_open_input(&fmt_, file.path.c_str(), nullptr, &opts);
    ff::api().av_dict_free(&opts);
    if (r < 0) {
        fmt_ = nullptr;  // freed by the failed open
        error = errorText(r);
        close();
        return false;
    }
    const std::string_view demuxer = fmt_->iformat->name;
    if (demuxer == "image2" || (demuxer.size() > 5 && demuxer.substr(demuxer.size() - 5) == "_pipe")) {
        error = "a still picture (" + std::string(demuxer) + "), not a movie";
        close();
        return false;
    }
    r = ff::api().avformat_find_stream_info(fmt_, nullptr);
    if (r < 0) {
        error = errorText(r);
        close();
        return false;
    }
    r = ff::api().av_find_best_stream(fmt_, type, -1, -1, nullptr, 0);
    if (r < 0) {
        error = errorText(r);
        close();
        return false;
    }
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
        fmt_->streams[i]->discard = int(i) == r ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    stream_ = fmt_->streams[r];
    // A start_time of 1800 in units of 1/90000 s is 20 ms, so origin_ becomes 200000.
    origin_ = stream_->start_time != AV_NOPTS_VALUE
                  ? ff::api().av_rescale_q(stream_->start_time, stream_->time_base, k100ns)
                  : 0;
    return true;
}

// Works on a half-opened input and may be called again. The format context goes first, since it
// reads through io_; the buffer is taken from io_ because FFmpeg may have replaced the one open()
// allocated.
void Input::close() {
    if (fmt_) ff::api().avformat_close_input(&fmt_);
    if (io_) {
        ff::api().av_freep(&io_->buffer);
        ff::api().avio_context_free(&io_);
    }
    bytes_.reset();
    stream_ = nullptr;
    pos_ = 0;
}

bool Input::read(AVPacket* pkt) {
    while (fmt_) {
        const int r = ff::api().av_read_frame(fmt_, pkt);
        if (r < 0) return false;
        if (pkt->stream_index == stream_->index) return true;
        // Packets of other streams can still arrive, and their data must be released before pkt is
        // filled again.
        ff::api().av_packet_unref(pkt);
    }
    return false;
}

bool Input::seek(int64_t t100ns) {
    if (!fmt_) return false;
    const int64_t ts = from100ns(t100ns);
    return ff::api().av_seek_frame(fmt_, stream_->index, ts, AVSEEK_FLAG_BACKWARD) >= 0;
}

// With an origin of 200000 and units of 1/90000 s, a stamp of 5400 is 600000 - 200000 = 400000,
// and from100ns(400000) gives 5400 again. Both need an open stream, and ts must be a real stamp,
// not AV_NOPTS_VALUE.
int64_t Input::to100ns(int64_t ts) const { return ff::api().av_rescale_q(ts, stream_->time_base, k100ns) - origin_; }
int64_t Input::from100ns(int64_t t) const { return ff::api().av_rescale_q(t + origin_, k100ns, stream_->time_base); }

CodecPtr Input::openDecoder(std::string& error) const {
    const AVCodecParameters* par = stream_->codecpar;
    const AVCodec* codec = ff::api().avcodec_find_decoder(par->codec_id);
    if (!codec) {
        error = "no decoder for this stream";
        return nullptr;
    }
    // The sides are checked ahead of the product, which is taken in 64 bits so that two large ints
    // cannot overflow it.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
        (par->width <= 0 || par->height <= 0 || par->width > Movies::kMaxSide || par->height > Movies::kMaxSide ||
         int64_t(par->width) * par->height > Movies::kMaxPixels)) {
        error = "picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) + " not taken";
        return nullptr;
    }
    CodecPtr c(ff::api().avcodec_alloc_context3(codec));
    if (!c) {
        error = "out of memory";
        return nullptr;
    }
    int r = ff::api().avcodec_parameters_to_context(c.get(), par);
    if (r < 0) {
        error = errorText(r);
        return nullptr;
    }
    c->thread_count = 1;
    // The check above sees just the size in the stream's parameters; this limit holds for sizes
    // met while decoding.
    c->max_pixels = Movies::kMaxPixels;
    c->pkt_timebase = stream_->time_base;
    r = ff::api().avcodec_open2(c.get(), codec, nullptr);
    if (r < 0) {
        error = errorText(r);
        return nullptr;
    }
    return c;
}

}  // namespace host::ff
