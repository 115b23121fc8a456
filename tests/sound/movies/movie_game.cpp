/*
 * Builds a throwaway game folder, plays it through the testkit and turns what comes back into
 * pictures and samples that tests can compare. Media is generated by command-line tools working
 * inside that folder, and ffmpeg also decodes the same movies to give the reference frames and
 * sound. A test normally makes its movies and writes the script before calling run. The free
 * functions at the end then measure the result against the references, all on BGRA bytes and
 * interleaved stereo samples.
 */
#include "movie_game.h"

#include <cmath>
#include <cstring>

#include "common/le.h"
#include "testkit/game_run.h"

namespace fs = std::filesystem;

namespace movietest {

void MovieGame::SetUp() {
    fs::create_directories(dir_ / "Movie");
    fs::create_directories(dir_ / "Graph");
    shell("convert -size 800x600 pattern:checkerboard -fill '#3060a0' -colorize 40 Graph/bg.png");
}

void MovieGame::shell(const std::string& cmd) {
    const auto r = testkit::run("cd '" + dir_.path().string() + "' && " + cmd, 120);
    // A fatal assertion returns from this function only, so the caller carries on after a failed
    // command.
    ASSERT_EQ(r.status, 0) << cmd << "\n" << r.output;
}

void MovieGame::makeMovie(const std::string& name, double seconds, const std::string& codecs, const std::string& size,
                          bool sound, const std::string& source) {
    // The first option after a filter name follows '=', later ones ':': "testsrc" becomes
    // "testsrc=size=160x120:rate=25", while "color=red" becomes "color=red:size=160x120:rate=25".
    std::string in =
        " -f lavfi -i " + source + (source.find('=') == std::string::npos ? "=" : ":") + "size=" + size + ":rate=25";
    if (sound) in += " -f lavfi -i sine=frequency=440:sample_rate=44100";
    // The generated inputs have no end of their own, so -t sets the length. codecs stays unquoted
    // to split into separate arguments.
    shell("ffmpeg -nostdin -hide_banner -loglevel error -y" + in + " -t " + std::to_string(seconds) + " " + codecs +
          " '" + name + "'");
}

void MovieGame::script(const std::string& text) {
    fs::remove_all(dir_ / "ScrBin");  // compiled from this source, not an earlier one
    testkit::writeFile(
        dir_ / "_system.gks",
        ":start\nLoadPic 1 \"bg\"\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\nWait 64\n" + text);
}

GameRun MovieGame::run(int frames, const std::string& input, bool debug) {
    const std::string prefix = std::string(debug ? "GSX_DEBUG_OUT=1 " : "") + "TMPDIR='" + temp_.path().string() + "' ";
    const testkit::GameRun r = testkit::play(
        dir_.path(),
        {.frames = frames, .input = input, .frame = true, .audio = true, .prefix = prefix, .timeoutSeconds = 120});
    GameRun out;
    out.status = r.status;
    out.output = r.output;
    // Without a frame the picture stays 0 x 0, which maxDiffAt answers with 256 for any non-empty
    // want.
    if (r.frame) {
        out.frame.width = r.frame.width;
        out.frame.height = r.frame.height;
        out.frame.bgra.resize(r.frame.pixels.size() * 4);
        // Low byte first, so 0xAARRGGBB is stored as B, G, R, A, the order ffmpegFrames asks for.
        for (size_t i = 0; i < r.frame.pixels.size(); ++i) gsx::writeLE32(&out.frame.bgra[i * 4], r.frame.pixels[i]);
    }
    const std::string& w = r.audio;
    // Skips a 44-byte WAV header; 52 bytes would give 4 samples, or 2 stereo frames.
    if (w.size() > 44) {
        out.audio.resize((w.size() - 44) / 2);
        for (size_t i = 0; i < out.audio.size(); ++i)
            out.audio[i] = int16_t(gsx::readLE16(reinterpret_cast<const uint8_t*>(w.data()) + 44 + 2 * i));
    }
    out.vars = r.vars;
    return out;
}

std::vector<Picture> MovieGame::ffmpegFrames(const std::string& name, int32_t w, int32_t h) {
    shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + name + "' -vf scale=" + std::to_string(w) + ":" +
          std::to_string(h) + " -pix_fmt bgra -f rawvideo frames.raw");
    const std::string b = testkit::readFile(dir_ / "frames.raw");
    const size_t each = size_t(w) * size_t(h) * 4;
    std::vector<Picture> frames;
    // An incomplete frame at the end is dropped; at 160x120 each one takes 76800 bytes.
    for (size_t at = 0; at + each <= b.size(); at += each)
        frames.push_back({w, h, {b.begin() + long(at), b.begin() + long(at + each)}});
    return frames;
}

std::vector<int16_t> MovieGame::ffmpegSound(const std::string& name) {
    shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + name + "' -ar 44100 -ac 2 -f s16le sound.raw");
    const std::string b = testkit::readFile(dir_ / "sound.raw");
    std::vector<int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

std::vector<std::string> MovieGame::leftInTemp() const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(temp_.path())) left.push_back(e.path().filename().string());
    return left;
}

int32_t maxDiffAt(const Picture& got, int32_t x, int32_t y, const Picture& want) {
    // 256 exceeds any difference between two bytes, so a rectangle reaching outside the picture
    // fails every tolerance below it.
    if (x < 0 || y < 0 || x + want.width > got.width || y + want.height > got.height) return 256;
    int32_t m = 0;
    for (int32_t j = 0; j < want.height; ++j)
        for (int32_t i = 0; i < want.width; ++i)
            for (int k = 0; k < 3; ++k)
                m = std::max(m, std::abs(int32_t(got.at(x + i, y + j)[k]) - int32_t(want.at(i, j)[k])));
    return m;
}

int32_t matchingFrame(const Picture& got, int32_t x, int32_t y, const std::vector<Picture>& frames, int32_t tolerance) {
    // The earliest match wins when several frames look alike.
    for (size_t n = 0; n < frames.size(); ++n)
        if (maxDiffAt(got, x, y, frames[n]) <= tolerance) return int32_t(n);
    return -1;
}

int64_t onset(const std::vector<int16_t>& s, int32_t threshold) {
    // i steps over left samples, so a hit at i = 10 is stereo frame 5.
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        if (std::abs(s[i]) > threshold || std::abs(s[i + 1]) > threshold) return int64_t(i / 2);
    return -1;
}

double rms(const std::vector<int16_t>& s, size_t first, size_t frames, int channel) {
    double sum = 0;
    size_t n = 0;
    // Stops at the end of the sound; n counts the frames really summed, so the mean isn't diluted,
    // and a range wholly past the end gives 0.
    for (size_t f = first; f < first + frames && f * 2 + 1 < s.size(); ++f, ++n)
        sum += double(s[f * 2 + size_t(channel)]) * s[f * 2 + size_t(channel)];
    return n ? std::sqrt(sum / double(n)) : 0;
}

}  // namespace movietest
