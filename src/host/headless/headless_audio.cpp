/*
 * Turns virtual time into sound: catchUp() asks the clock how many frames are due and produces the
 * missing ones in chunks, silent while the device is closed. A chunk can go to a vector, to a WAV
 * stream, to both or to neither. Opening, closing and starting or ending a file capture catch up
 * first, so the change takes effect at the current frame.
 */
#include "host/headless/headless_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/le.h"
#include "host/clock.h"
#include "host/mixer.h"

namespace host {
namespace {

void wavHeader(uint8_t (&h)[44], uint32_t dataBytes) {
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
    gsx::writeLE32(h + 4, 36 + dataBytes);
    gsx::writeLE32(h + 16, 16);
    gsx::writeLE16(h + 20, 1);
    gsx::writeLE16(h + 22, 2);
    gsx::writeLE32(h + 24, uint32_t(Audio::kRate));
    gsx::writeLE32(h + 28, uint32_t(Audio::kRate) * 4);
    gsx::writeLE16(h + 32, 4);
    gsx::writeLE16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    gsx::writeLE32(h + 40, dataBytes);
}

}  // namespace

WavStream::~WavStream() {
    if (file_) std::fclose(file_);
}

bool WavStream::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    uint8_t h[44];
    wavHeader(h, 0);
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return !failed_;
}

void WavStream::append(const int16_t* samples, size_t count) {
    if (!file_ || failed_ || count == 0) return;
    // Within this limit 36 + dataBytes still fits the header's 32 bits. A block that would pass it
    // is dropped whole, and finish() reports the failure.
    if (dataBytes_ + count * 2 > kMaxDataBytes) {
        failed_ = true;
        return;
    }
    bytes_.resize(count * 2);
    for (size_t i = 0; i < count; ++i) gsx::writeLE16(bytes_.data() + 2 * i, uint16_t(samples[i]));
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) failed_ = true;
    dataBytes_ += count * 2;
}

bool WavStream::finish() {
    if (!file_) return false;
    bool ok = !failed_;
    if (ok) {
        uint8_t h[44];
        wavHeader(h, uint32_t(dataBytes_));
        ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    }
    // fclose stands first in the condition so that the file is closed even after a failure; it can
    // also report a late write error.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

// close() reads the clock, so the clock must outlive this object; Host declares its clock first
// and so destroys it last.
HeadlessAudio::~HeadlessAudio() { close(); }

uint64_t HeadlessAudio::targetFrames() const {
    const double ms = clock_.nowMs();
    if (!(ms > 0)) return 0;
    // Rounded down, so only whole frames count: 1 ms gives 44 frames and 10 ms gives 441.
    return uint64_t(std::floor(ms * double(kRate) / 1000.0));
}

bool HeadlessAudio::open() {
    catchUp();
    open_ = true;
    return true;
}

void HeadlessAudio::close() {
    catchUp();
    open_ = false;
}

void HeadlessAudio::captureInMemory() {
    keep_ = true;
    // The frames already passed are filled with zeros, so that sample 2 * k stays the left sample
    // of frame k.
    captured_.resize(size_t(frames_) * 2, 0);
}

bool HeadlessAudio::captureToFile(const std::string& path) {
    catchUp();
    auto w = std::make_unique<WavStream>();
    if (!w->open(path)) return false;
    wav_ = std::move(w);
    return true;
}

bool HeadlessAudio::finishFileCapture() {
    if (!wav_) return false;
    catchUp();
    const bool ok = wav_->finish();
    wav_.reset();
    return ok;
}

void HeadlessAudio::catchUp() {
    // A notification that waits for its producer must not start a second mix.
    if (mixing_) return;
    const uint64_t target = targetFrames();
    if (target <= frames_) return;
    mixing_ = true;
    // Mixed a chunk at a time so that the memory of a long stretch stays one chunk.
    while (frames_ < target) {
        const uint32_t n = uint32_t(std::min<uint64_t>(target - frames_, kChunk));
        if (open_) render(chunk_.data(), n, true);
        else std::fill_n(chunk_.begin(), size_t(n) * 2, int16_t(0));
        if (keep_) captured_.insert(captured_.end(), chunk_.begin(), chunk_.begin() + ptrdiff_t(n) * 2);
        if (wav_) wav_->append(chunk_.data(), size_t(n) * 2);
        frames_ += n;
    }
    mixing_ = false;
}

bool writeWav16Stereo(const std::string& path, const std::vector<int16_t>& samples) {
    WavStream w;
    if (!w.open(path)) return false;
    w.append(samples.data(), samples.size());
    return w.finish();
}

}  // namespace host
