#pragma once
// The pictures of a movie, decoded on demand by the caller's thread (so that a picture is a
// function of the file and the time alone) and converted with libswscale to the size shown.
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "host/ffmpeg/ffmpeg_input.h"

namespace host::ff {

class VideoTrack {
public:
    VideoTrack() = default;
    ~VideoTrack();
    VideoTrack(const VideoTrack&) = delete;
    VideoTrack& operator=(const VideoTrack&) = delete;

    bool open(const InputFile& file, std::string& error);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int64_t origin100ns() const { return in_.origin100ns(); }

    // Makes the current picture the last one stamped at most t; true when it changed.
    bool advanceTo(int64_t t);
    // Exact seek: the next advanceTo(t) or later shows the picture of t.
    void seek(int64_t t);
    // True when every picture has been decoded and t is past the last one's end.
    bool endedAt(int64_t t) const { return eof_ && !haveNext_ && t >= endTime_; }
    // The current picture at w x h (B, G, R, A), or null.
    const uint8_t* picture(int32_t w, int32_t h);

private:
    bool decodeNext();  // into next_; false at the end
    bool restart();     // back to the file's start
    InputFile file_;
    Input in_;
    CodecPtr dec_;
    PacketPtr pkt_;
    FramePtr cur_, next_;
    bool haveCur_ = false, haveNext_ = false, eof_ = false, drained_ = false;
    int64_t curTime_ = 0, nextTime_ = 0, endTime_ = 0, frameDur_ = 0;
    int32_t width_ = 0, height_ = 0;
    SwsContext* sws_ = nullptr;
    // The scaler's own picture: rows padded and aligned as FFmpeg's image helpers make them,
    // since its fast paths write whole blocks of pixels past the width. rgb_ holds the
    // visible rectangle, 4 * width bytes a row, when out_'s rows are not already that.
    FramePtr out_;
    std::vector<uint8_t> rgb_;
    const uint8_t* shown_ = nullptr;
    int32_t outW_ = 0, outH_ = 0;
    int32_t srcW_ = 0, srcH_ = 0, srcFmt_ = -1;
    bool converted_ = false;
};

}  // namespace host::ff
