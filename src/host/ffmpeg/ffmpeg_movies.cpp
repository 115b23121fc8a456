// The movie sources of both backends: a picture track decoded on demand and a sound track
// on its own thread, on one clock.
#include <memory>

#include "host/audio.h"
#include "host/clock.h"
#include "host/ffmpeg/audio_track.h"
#include "host/ffmpeg/video_track.h"
#include "host/movies.h"

namespace host {
namespace {

// Plays one movie by deriving a single position, in 100 ns units, from the sound when there is a
// sound track and from the host clock otherwise. update() and completed() pull the pictures up to
// that position. The position is base_ plus what has passed since the last run, pause or seek, so
// pause() and seek() must set base_ and soundBase_ together.
class FfmpegSource final : public MovieSource {
public:
    FfmpegSource(Audio* audio, Clock& clock) : audio_(audio), clock_(clock) {}

    bool open(const ff::InputFile& file, std::string& error) {
        std::string videoError, audioError;
        auto v = std::make_unique<ff::VideoTrack>();
        if (v->open(file, videoError)) video_ = std::move(v);
        if (audio_ && audio_->isOpen()) {
            auto a = std::make_unique<ff::AudioTrack>(*audio_);
            if (a->open(file, audioError)) {
                // Must precede start(): both tracks then count from the picture's first stamp. If
                // that is 200000, sound stamped 300000 in the file belongs at 100000.
                if (video_) a->setOrigin100ns(video_->origin100ns());
                audio_track_ = std::move(a);
            }
        }
        if (!video_ && !audio_track_) {
            // A file without sound may still be a movie; its picture's reason is the one to give.
            error = videoError.empty() ? audioError : videoError;
            return false;
        }
        if (audio_track_) audio_track_->start(0);
        return true;
    }

    void run() override {
        if (running_) return;
        running_ = true;
        runStartMs_ = clock_.nowMs();
        if (audio_track_) audio_track_->play();
        update();  // the first picture shows at once
    }
    void pause() override {
        if (!running_) return;
        // Taken while running_ is still true, as position() without sound returns the bare base_
        // once it is false. With sound, base_ 0 and 5000000 played give 5000000 for both base_ and
        // soundBase_, so the position holds.
        base_ = position();
        if (audio_track_) {
            audio_track_->pause();
            soundBase_ = audio_track_->played();
        }
        running_ = false;
    }
    void stop() override { pause(); }
    // Rebuilds the position from pos: start() begins a new count of played sound, so soundBase_
    // goes back to 0. Both tracks are moved while the movie is paused, and run() resumes it if it
    // was playing.
    void seek(int64_t pos) override {
        if (pos < 0) pos = 0;
        const bool wasRunning = running_;
        pause();
        base_ = pos;
        soundBase_ = 0;
        if (video_) video_->seek(pos);
        if (audio_track_) audio_track_->start(pos);
        if (wasRunning) run();
    }
    int64_t position() override {
        if (audio_track_) return base_ + (audio_track_->played() - soundBase_);
        if (!running_) return base_;
        // Milliseconds to 100 ns units: 250 ms after run() from base_ 0 is 2500000.
        return base_ + int64_t((clock_.nowMs() - runStartMs_) * 10000.0);
    }
    int32_t width() const override { return video_ ? video_->width() : 0; }
    int32_t height() const override { return video_ ? video_->height() : 0; }
    bool hasVideo() const override { return video_ != nullptr; }
    bool hasAudio() const override { return audio_track_ != nullptr; }
    // Advances the picture itself, because endedAt() holds only after decoding has run out. With
    // both tracks, both must have ended.
    bool completed() override {
        const int64_t t = position();
        if (video_) {
            video_->advanceTo(t);
            if (!video_->endedAt(t)) return false;
        }
        return !audio_track_ || audio_track_->ended();
    }
    void setVolume(int32_t mB) override {
        if (audio_track_) audio_track_->setVolume(mB);
    }
    void setPan(int32_t pan) override {
        if (audio_track_) audio_track_->setPan(pan);
    }
    bool update() override { return video_ && video_->advanceTo(position()); }
    const uint8_t* picture(int32_t w, int32_t h) override { return video_ ? video_->picture(w, h) : nullptr; }

private:
    Audio* audio_;
    Clock& clock_;
    std::unique_ptr<ff::VideoTrack> video_;
    std::unique_ptr<ff::AudioTrack> audio_track_;
    bool running_ = false;
    int64_t base_ = 0;       // position at the last pause or seek
    int64_t soundBase_ = 0;  // the sound's own count at that moment
    double runStartMs_ = 0;
};

class FfmpegMovies final : public Movies {
public:
    FfmpegMovies(Audio* audio, Clock& clock) : audio_(audio), clock_(clock) {}
    std::unique_ptr<MovieSource> open(const std::string& path, std::string& error) override {
        return openFile({path, nullptr}, error);
    }
    std::unique_ptr<MovieSource> open(std::shared_ptr<MovieBytes> bytes, const std::string& name,
                                      std::string& error) override {
        if (!bytes) {
            error = "no bytes to read";
            return nullptr;
        }
        return openFile({name, std::move(bytes)}, error);
    }

private:
    // A source keeps the audio pointer and the clock reference, so both must outlive it; one that
    // fails to open is destroyed here.
    std::unique_ptr<MovieSource> openFile(const ff::InputFile& file, std::string& error) {
        auto s = std::make_unique<FfmpegSource>(audio_, clock_);
        if (!s->open(file, error)) return nullptr;
        return s;
    }
    Audio* audio_;
    Clock& clock_;
};

}  // namespace

std::unique_ptr<Movies> makeFfmpegMovies(Audio* audio, Clock& clock) {
    return std::make_unique<FfmpegMovies>(audio, clock);
}

}  // namespace host
