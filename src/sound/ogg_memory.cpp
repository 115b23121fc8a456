/*
 * Lets vorbisfile read an Ogg Vorbis image from memory, and decodes a whole image to PCM in one
 * go. The callbacks share one OggMemorySource, whose read position is moved by reads and seeks.
 * They own nothing: the source and the bytes it views must outlive the decoder opened on them.
 * OGGdecodeImage keeps its source on the stack and clears the decoder on every return after a
 * successful open.
 */
#include "sound/ogg_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/system/work_meter.h"

namespace {

size_t memRead(void* dst, size_t size, size_t count, void* source) {
    auto* s = static_cast<OggMemorySource*>(source);
    if (!s || s->image.empty() || size == 0) return 0;
    // The min keeps the subtraction from wrapping below zero.
    const size_t left = s->image.size() - std::min<size_t>(s->readPos, s->image.size());
    // vorbisfile reads with size 1; other sizes get whole items only.
    const size_t items = std::min(count, left / size);
    const size_t n = items * size;
    if (n) std::memcpy(dst, s->image.data() + s->readPos, n);
    s->readPos += uint32_t(n);
    return items;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggMemorySource*>(source);
    if (!s || s->image.empty()) return -1;
    int64_t at;
    switch (whence) {
        case SEEK_SET: at = offset; break;
        case SEEK_CUR: at = int64_t(s->readPos) + offset; break;
        case SEEK_END: at = int64_t(s->image.size()) + offset; break;
        default: return -1;
    }
    if (at < 0 || at > int64_t(s->image.size())) return -1;
    s->readPos = uint32_t(at);
    return 0;
}

long memTell(void* source) {
    auto* s = static_cast<OggMemorySource*>(source);
    return s ? long(s->readPos) : -1;
}

// Nothing to free, as the image belongs to the caller.
int memClose(void* source) { return source ? 0 : -1; }

}  // namespace

ov_callbacks OGGmemoryCallbacks() { return ov_callbacks{&memRead, &memSeek, &memClose, &memTell}; }

bool OGGdecodeImage(std::span<const uint8_t> image, int32_t& channels, int32_t& rate, std::vector<uint8_t>& pcm) {
    // The read position has 32 bits and could not reach further.
    if (image.size() > UINT32_MAX) return false;
    OggMemorySource src{image, 0};
    OggVorbis_File vf;
    std::memset(&vf, 0, sizeof vf);
    if (ov_open_callbacks(&src, &vf, nullptr, 0, OGGmemoryCallbacks()) != 0) return false;
    const vorbis_info* vi = ov_info(&vf, -1);
    if (!vi || vi->channels < 1) {
        ov_clear(&vf);
        return false;
    }
    channels = vi->channels;
    rate = int32_t(vi->rate);
    // Decoded straight into the buffer's tail: sized once from the stream's length where the
    // header gives a believable one, grown by doubling otherwise.
    constexpr size_t kReadRoom = 8192;
    const ogg_int64_t samples = ov_pcm_total(&vf, -1);
    const uint64_t claimed = samples > 0 ? uint64_t(samples) * uint64_t(channels) * 2 : 0;
    // Limits the first allocation against a false length: a 1 MB image gets at most 65 MB, and
    // none more than 256 MB, plus the read room.
    const uint64_t believable = std::min(uint64_t(image.size()) * 64 + (uint64_t(1) << 20), uint64_t(1) << 28);
    size_t len = 0;
    pcm.clear();
    pcm.resize(size_t(std::min(claimed, believable)) + kReadRoom);
    int bitstream = 0;
    for (;;) {
        if (pcm.size() - len < kReadRoom) pcm.resize(std::max(pcm.size() * 2, len + kReadRoom));
        // ov_read takes its length as an int, so the room is held to 1 GB.
        const size_t room = std::min<size_t>(pcm.size() - len, size_t(1) << 30);
        const long n = ov_read(&vf, reinterpret_cast<char*>(pcm.data() + len), int(room), 0, 2, 1, &bitstream);
        // A hole is a gap in the data; decoding can go on behind it.
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        work::chargeDecoded(n);
        len += size_t(n);
    }
    pcm.resize(len);
    ov_clear(&vf);
    return true;
}
