#pragma once
// Movies: sources that decode one local file each (or bytes the caller reads, such as an
// archive's entry), and the movie windows drawn over the screen. Both backends share one implementation over FFmpeg
// (src/host/ffmpeg); only the clock differs: a source's time is its sound's play position in the mixer, or the host
// clock when it has no sound. In virtual time (headless) every result is a function of the
// file and the virtual clock alone.
//
// Everything here is called on the main thread, except the sound, which a source feeds from
// a thread of its own into one mixer buffer. Positions are in 100 ns units from the file's
// first time stamp; t after the start, the picture is the last frame stamped at most t.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/types.h"

namespace host {

class MovieSource {
public:
    virtual ~MovieSource() = default;
    // Plays from the current position; pause keeps the position, stop too (a later run
    // goes on from it).
    virtual void run() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Exact: the next picture and sound are those at pos (clamped to the file's length).
    virtual void seek(int64_t pos100ns) = 0;
    virtual int64_t position() = 0;
    // The pictures' own size; 0 x 0 for a file without pictures.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    // True once picture and sound have both played to their end (no waiting).
    virtual bool completed() = 0;
    // Hundredths of a decibel (-10,000 to 0) and pan (as the mixer's: positive attenuates the left).
    virtual void setVolume(int32_t mB) = 0;
    virtual void setPan(int32_t pan) = 0;
    // Brings the picture up to the current position; true when it changed.
    virtual bool update() = 0;
    // The current picture converted to width x height (B, G, R, A, 4 * width bytes a row);
    // null when there is none yet.
    virtual const uint8_t* picture(int32_t width, int32_t height) = 0;
};

// The bytes of a movie that is no file of its own (an entry inside an archive). Every track
// of the source reads them, the sound's from a thread of its own, so readAt may be called
// from two threads at once.
class MovieBytes {
public:
    virtual ~MovieBytes() = default;
    virtual int64_t size() const = 0;
    // Up to n bytes from pos: the count read, 0 at the end, -1 on an error of the device.
    virtual int64_t readAt(int64_t pos, uint8_t* out, size_t n) = 0;
};

// One source in a movie window: its rectangle in fractions of the window's size, its alpha.
struct MovieLayer {
    MovieSource* source = nullptr;
    float left = 0, top = 0, right = 1, bottom = 1;
    float alpha = 1;
};

class Movies : public ScreenOverlay {
public:
    static constexpr int32_t kWindows = 8;
    // Pictures wider or taller than this, or larger in all, are refused.
    static constexpr int32_t kMaxSide = 4096;
    static constexpr int64_t kMaxPixels = 4096LL * 2304;

    virtual ~Movies() = default;
    // Opens a local file (no other protocol, nothing the file names); null with FFmpeg's
    // reason when it holds neither a picture nor a sound stream that decodes.
    virtual std::unique_ptr<MovieSource> open(const std::string& path, std::string& error) = 0;
    // The same over bytes the caller reads; name stands for them in FFmpeg's format guess and
    // in the log.
    virtual std::unique_ptr<MovieSource> open(std::shared_ptr<MovieBytes> bytes, const std::string& name,
                                              std::string& error) = 0;

    // Window n (0-7) shows its layers, composed over black, at rect of the page; an empty
    // layer list or an empty rectangle hides it. Windows are drawn in number order.
    void setWindow(int32_t n, const Rect& rect, std::span<const MovieLayer> layers);
    void hideWindow(int32_t n);
    bool anyWindow() const;
    // Draws every shown window over a page-sized screen (B, G, R, A), clipped to it.
    void drawOver(uint8_t* bgra, int32_t width, int32_t height) override;
    bool active() const override { return anyWindow(); }

    // Where the debug lines of the movie code go (FFmpeg's own log included); none by default.
    using LogFn = void (*)(const char* line);
    static void setLog(LogFn fn);
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    struct Window {
        Rect rect;
        std::vector<MovieLayer> layers;
    };
    Window windows_[kWindows];
    std::vector<uint8_t> scratch_;
};

class Audio;
class Clock;
// The FFmpeg movies over the host's mixer (null: silent movies on the clock). FFmpeg's
// libraries are opened when the first movie opens; without them every open fails with the
// reason, and nothing else changes.
std::unique_ptr<Movies> makeFfmpegMovies(Audio* audio, Clock& clock);
// The sonames of those libraries, in the order they open. Tests may name others in their
// place before the first movie.
std::span<const char* const> ffmpegSonames();
void setFfmpegSonamesForTest(std::span<const char* const> names);

}  // namespace host
