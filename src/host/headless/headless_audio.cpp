#include "host/headless/headless_audio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/le.h"
#include "host/clock.h"
#include "host/mixer.h"

namespace host {

HeadlessAudio::~HeadlessAudio() { close(); }

uint64_t HeadlessAudio::targetFrames() const {
    const double ms = clock_.nowMs();
    if (!(ms > 0)) return 0;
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

void HeadlessAudio::catchUp() {
    // A notification that waits for its producer must not start a second mix.
    if (mixing_) return;
    const uint64_t target = targetFrames();
    const uint64_t have = framesMixed();
    if (target <= have) return;
    mixing_ = true;
    captured_.resize(size_t(target) * 2, 0);
    if (open_) mixer().render(captured_.data() + have * 2, uint32_t(target - have), true);
    mixing_ = false;
}

bool writeWav16Stereo(const std::string& path, const std::vector<int16_t>& samples) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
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
    if (std::fwrite(h, 1, sizeof h, f.get()) != sizeof h) return false;
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) gsx::writeLE16(bytes.data() + 2 * i, uint16_t(samples[i]));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
    return std::fflush(f.get()) == 0;
}

}  // namespace host
