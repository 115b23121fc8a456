#pragma once
// One FFmpeg demuxer over one local file or the caller's bytes, reading through our own
// callbacks: FFmpeg gets no name it could open, so nothing in the file (a playlist, a
// reference) reaches another file or the network. Each track opens an input of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "host/ffmpeg/ffmpeg_api.h"
#include "host/movies.h"

namespace host::ff {

// FFmpeg's text for an error code.
std::string errorText(int code);
// Routes FFmpeg's log (errors and warnings) to the movie debug lines; once per process.
void installLog();

inline constexpr AVRational k100ns{1, 10000000};

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { ff::api().avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { ff::api().av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { ff::api().av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// What a track reads: the local file at path, or bytes (then path only names them).
struct InputFile {
    std::string path;
    std::shared_ptr<MovieBytes> bytes;
};

class Input {
public:
    Input() = default;
    ~Input() { close(); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Opens the file and finds its streams; keeps only the stream of the given media type
    // (the best one), the others are discarded while reading. False with the reason.
    bool open(const InputFile& file, AVMediaType type, std::string& error);
    void close();
    // Reads the next packet of the kept stream; false at the end or on a read error.
    bool read(AVPacket* pkt);
    // Seeks to the key frame at or before t (100 ns from the origin); false when the file
    // cannot seek there.
    bool seek(int64_t t100ns);

    AVStream* stream() const { return stream_; }
    // A decoder for the kept stream: one thread, the picture-size limit applied.
    CodecPtr openDecoder(std::string& error) const;
    // Time stamps in the stream's units to 100 ns from the origin: the stream's own start
    // unless another track's start is given, so that picture and sound share one zero.
    int64_t to100ns(int64_t ts) const;
    int64_t from100ns(int64_t t) const;
    int64_t origin100ns() const { return origin_; }
    void setOrigin100ns(int64_t o) { origin_ = o; }

private:
    static int readPacket(void* opaque, uint8_t* buf, int size);
    static int64_t seekFile(void* opaque, int64_t offset, int whence);

    std::shared_ptr<MovieBytes> bytes_;
    int64_t pos_ = 0;
    AVFormatContext* fmt_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVStream* stream_ = nullptr;
    int64_t origin_ = 0;
};

}  // namespace host::ff
