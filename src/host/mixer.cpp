/*
 * Turns up to 128 PCM buffers into one stream of 16-bit stereo. render() repeats three steps until
 * the output is full: settleAll() when asked, mixChunk() for a stretch that ends where a
 * notification comes due, then fireDue() for the callbacks. Inside a stretch mixVoice() moves the
 * cursor from stop to stop (notification, loop end, buffer end) and mixRun() resamples what lies
 * between. lock_ guards the voices, fireLock_ is held round the callbacks, and where both are
 * needed fireLock_ is taken first.
 */
#include "host/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

uint32_t defaultChannelMask(int32_t channels) {
    switch (channels) {
        case 3: return kFrontLeft | kFrontRight | kFrontCentre;
        case 4: return kFrontLeft | kFrontRight | kBackLeft | kBackRight;
        case 5: return kFrontLeft | kFrontRight | kFrontCentre | kBackLeft | kBackRight;
        case 6: return kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackLeft | kBackRight;
        case 7: return kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackCentre | kSideLeft | kSideRight;
        case 8:
            return kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackLeft | kBackRight |
                   kFrontLeftOfCentre | kFrontRightOfCentre;
        default: return 0;
    }
}

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr int32_t kMaxChannels = Mixer::kMaxChannels;

// Brings both sample sizes to the signed 16-bit range. 8-bit samples are unsigned with their
// middle at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512; 16-bit ones are read
// low byte first.
inline int32_t sampleAt(const uint8_t* p, int32_t bits, int32_t i) {
    if (bits == 16) return int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return (int32_t(p[i]) - 128) << 8;
}

// One source frame as a left and right sample: mono goes to both sides, stereo to its own,
// more channels by the weights of their speakers (Q16: to the left, then from kMaxChannels on
// to the right).
inline void frameAt(const uint8_t* data, int32_t blockAlign, int32_t channels, int32_t bits, const int32_t* weights,
                    uint32_t f, int32_t& l, int32_t& r) {
    const uint8_t* p = data + size_t(f) * size_t(blockAlign);
    if (channels == 1) {
        l = r = sampleAt(p, bits, 0);
    } else if (channels == 2) {
        l = sampleAt(p, bits, 0);
        r = sampleAt(p, bits, 1);
    } else {
        int64_t sl = 0, sr = 0;
        for (int32_t c = 0; c < channels; ++c) {
            const int64_t s = sampleAt(p, bits, c);
            sl += s * weights[c];
            sr += s * weights[kMaxChannels + c];
        }
        l = int32_t(sl / 65536);
        r = int32_t(sr / 65536);
    }
}

constexpr uint32_t kLeftSpeakers =
    kFrontLeft | kBackLeft | kFrontLeftOfCentre | kSideLeft | kTopFrontLeft | kTopBackLeft;
constexpr uint32_t kRightSpeakers =
    kFrontRight | kBackRight | kFrontRightOfCentre | kSideRight | kTopFrontRight | kTopBackRight;

// The weights of a sound of more than two channels: every speaker of a side goes to that side
// at full weight; the centred ones (the centre, the low-frequency channel, the back and top
// centres, and a channel the mask gives no speaker) go to both sides at -3 dB. Each side is
// then divided by the sum of its weights, so that full scale on every channel is full scale
// and no more (quad halves each pair, as it always has).
void downmixWeights(int32_t channels, uint32_t mask, int32_t* weights) {
    // Worked for 5.1: the left side gets 1 each from front left and back left and 0.707 each from
    // the centre and the low-frequency channel, a sum of 3.414. The weights come out as 19195 and
    // 13573, together 65536.
    if (mask == 0) mask = defaultChannelMask(channels);
    constexpr double kCentred = 0.70710678118654752;
    double wl[kMaxChannels] = {}, wr[kMaxChannels] = {}, sumL = 0, sumR = 0;
    for (int32_t c = 0; c < channels; ++c) {
        const uint32_t speaker = mask & (~mask + 1);  // the lowest speaker left, 0 when none
        mask &= mask - 1;
        if (speaker & kLeftSpeakers) wl[c] = 1;
        else if (speaker & kRightSpeakers) wr[c] = 1;
        else wl[c] = wr[c] = kCentred;
        sumL += wl[c];
        sumR += wr[c];
    }
    for (int32_t c = 0; c < channels; ++c) {
        weights[c] = sumL > 0 ? int32_t(std::lround(wl[c] / sumL * 65536)) : 0;
        weights[kMaxChannels + c] = sumR > 0 ? int32_t(std::lround(wr[c] / sumR * 65536)) : 0;
    }
}

// Adds half a unit before the shift to round: 1001 at gain 32768 gives 501, and gain 65536 returns
// the sample unchanged.
inline int32_t applyGain(int32_t s, int32_t g) { return int32_t((int64_t(s) * g + 0x8000) >> 16); }

}  // namespace

// The table gets its full size here and is not resized afterwards, so fireDue and settleAll can
// keep a reference to a slot while lock_ is released.
Mixer::Mixer() : voices_(kMaxBuffers) {}

// Going down by 2000 divides the gain by ten, so -2000 gives 6554. The cut at -10000 is needed for
// true silence, as the formula would still round to 1 there.
int32_t Mixer::gainQ16(int32_t mB) {
    if (mB <= -10000) return 0;
    if (mB >= 0) return 65536;
    return int32_t(std::lround(std::pow(10.0, double(mB) / 2000.0) * 65536.0));
}

// The caller must hold lock_, and the pointer is good only while it does: afterwards another
// thread may release the slot, and createBuffer may hand the same id out again.
Mixer::Voice* Mixer::find(int32_t id) {
    if (id < 1 || id > kMaxBuffers) return nullptr;
    Voice& v = voices_[size_t(id - 1)];
    return v.used ? &v : nullptr;
}

int32_t Mixer::createBuffer(const PcmFormat& f, uint32_t bytes) {
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return 0;
    if (f.channels < 1 || f.channels > kMaxChannels) return 0;
    if (f.rate < kMinRate || f.rate > kMaxRate) return 0;
    const uint32_t frames = bytes / uint32_t(f.blockAlign());
    if (frames == 0) return 0;
    // The fill value of silence: 0x80 for unsigned 8-bit samples.
    std::vector<uint8_t> data(size_t(frames) * size_t(f.blockAlign()), f.bitsPerSample == 8 ? 0x80 : 0);
    // The samples are allocated before the lock is taken, so the mixing thread does not wait for
    // that. With every slot in use the result is 0.
    std::lock_guard g(lock_);
    for (int32_t i = 0; i < kMaxBuffers; ++i) {
        Voice& v = voices_[size_t(i)];
        if (v.used) continue;
        v = Voice{};
        v.used = true;
        v.format = f;
        v.blockAlign = f.blockAlign();
        v.frames = frames;
        v.data = std::move(data);
        // 22050 Hz gives 0.5 and 44100 Hz exactly kOne, which lets mixRun copy frames without
        // interpolating.
        v.step = (uint64_t(uint32_t(f.rate)) << 32) / uint64_t(kRate);
        if (f.channels > 2) downmixWeights(f.channels, f.channelMask, v.weights.data());
        return i + 1;
    }
    return 0;
}

// The wait comes after lock_ is released, because fireDue takes lock_ while it holds fireLock_;
// waiting with lock_ held could block both threads for good. A callback must not call this, since
// its own thread already holds fireLock_.
void Mixer::releaseBuffer(int32_t id) {
    {
        std::lock_guard g(lock_);
        Voice* v = find(id);
        if (!v) return;
        *v = Voice{};
    }
    waitForCallbacks();
}

void Mixer::releaseAll() {
    {
        std::lock_guard g(lock_);
        for (Voice& v : voices_) v = Voice{};
    }
    waitForCallbacks();
}

void Mixer::waitForCallbacks() { std::lock_guard f(fireLock_); }

// Writes in at most two pieces. With 1000 bytes of data, an offset of 900 and 300 bytes to write,
// 100 go to the end and 200 to the start. Of a longer source only the first 1000 bytes are taken.
uint32_t Mixer::write(int32_t id, uint32_t offset, std::span<const uint8_t> src) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v || v->data.empty()) return 0;
    const size_t size = v->data.size();
    size_t n = std::min(src.size(), size);
    size_t at = size_t(offset) % size;
    const size_t first = std::min(n, size - at);
    std::memcpy(v->data.data() + at, src.data(), first);
    if (n > first) std::memcpy(v->data.data(), src.data() + first, n - first);
    return uint32_t(n);
}

bool Mixer::play(int32_t id, bool looping) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->looping = looping;
    v->playing = true;
    return true;
}

bool Mixer::stop(int32_t id) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    if (v->playing) startTail(*v);
    v->playing = false;
    return true;
}

void Mixer::startTail(Voice& v) {
    // Only a one-shot sound: a looping buffer is a stream's ring, whose writer moves and stops
    // it as it feeds it, and whose output must follow the stream sample for sample.
    if (v.looping || v.pos >= v.frames) return;
    int32_t l, r;
    frameAt(v.data.data(), v.blockAlign, v.format.channels, v.format.bitsPerSample, v.weights.data(), v.pos, l, r);
    // A tail still dying away goes on under the new one.
    const uint32_t k = v.tailLeft;
    // With 64 of 256 frames left, an old tail of 8000 adds its present level, 2000, to the new
    // one, and the fade starts again from 256.
    v.tailL = applyGain(l, v.gainL) + int32_t(int64_t(v.tailL) * k / kTailFrames);
    v.tailR = applyGain(r, v.gainR) + int32_t(int64_t(v.tailR) * k / kTailFrames);
    v.tailLeft = kTailFrames;
}

// A straight-line fade from the full level (256/256) down to 1/256. tailLeft is kept in the voice,
// so a tail longer than this stretch goes on in the next.
void Mixer::mixTail(Voice& v, int32_t* acc, uint32_t frames) {
    for (uint32_t i = 0; i < frames && v.tailLeft > 0; ++i, --v.tailLeft) {
        acc[2 * i] += int32_t(int64_t(v.tailL) * v.tailLeft / kTailFrames);
        acc[2 * i + 1] += int32_t(int64_t(v.tailR) * v.tailLeft / kTailFrames);
    }
}

int32_t Mixer::status(int32_t id) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    return v ? (v->playing ? 1 : 0) : -1;
}

int64_t Mixer::cursor(int32_t id) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    return v ? int64_t(v->pos) * v->blockAlign : -1;
}

bool Mixer::setCursor(int32_t id, uint32_t byteOffset) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    const uint32_t f = byteOffset / uint32_t(v->blockAlign);
    if (f >= v->frames) return false;
    // Must come before pos changes, since the tail starts from the frame at the old cursor.
    if (v->playing && f != v->pos) startTail(*v);
    v->pos = f;
    v->phase = 0;
    return true;
}

// Works both gains out afresh from volume and pan, so the order of setVolume and setPan does not
// matter. At volume 0 and pan 2000 the right stays at 65536 and the left falls to 6554.
void Mixer::updateGains(Voice& v) {
    const int32_t g = gainQ16(v.volume);
    v.gainL = v.gainR = g;
    if (v.pan > 0) v.gainL = applyGain(g, gainQ16(-v.pan));
    if (v.pan < 0) v.gainR = applyGain(g, gainQ16(v.pan));
}

bool Mixer::setVolume(int32_t id, int32_t mB) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->volume = std::clamp(mB, -10000, 0);
    updateGains(*v);
    return true;
}

bool Mixer::setPan(int32_t id, int32_t pan) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->pan = std::clamp(pan, -10000, 10000);
    updateGains(*v);
    return true;
}

// A stored loopEnd of 0 means no region. The start is not checked against the buffer here;
// mixVoice jumps to frame 0 when it lies past the end.
bool Mixer::setLoopRegion(int32_t id, int32_t startFrame, int32_t endFrame) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->loopStart = std::max(startFrame, 0);
    v->loopEnd = (endFrame > 0 && uint32_t(endFrame) <= v->frames) ? endFrame : 0;
    return true;
}

bool Mixer::setCounter(int32_t id, int32_t wrap, int32_t loopStart, int32_t loopEnd) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->wrap = wrap;
    v->counterLoopStart = loopStart;
    v->counterLoopEnd = loopEnd;
    return true;
}

bool Mixer::setCounterValue(int32_t id, int32_t value) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    if (!v) return false;
    v->counter = value;
    return true;
}

int32_t Mixer::counter(int32_t id) {
    std::lock_guard g(lock_);
    Voice* v = find(id);
    return v ? v->counter : -1;
}

bool Mixer::setNotifications(int32_t id, std::span<const uint32_t> byteOffsets, AudioNotifyFn fn, void* user) {
    if (byteOffsets.size() > size_t(kAudioMaxNotifications)) return false;
    {
        std::lock_guard g(lock_);
        Voice* v = find(id);
        if (!v) return false;
        v->notifyCount = 0;
        for (uint32_t off : byteOffsets) {
            const uint32_t f = off / uint32_t(v->blockAlign);
            if (f < v->frames) v->notifyFrames[size_t(v->notifyCount++)] = f;
        }
        v->notifyFn = v->notifyCount > 0 ? fn : nullptr;
        v->notifyUser = v->notifyCount > 0 ? user : nullptr;
        // Passes counted for the old list must not reach the new callback.
        v->due.fill(0);
        v->anyDue = false;
    }
    // fireDue may have copied the old callback before the change, so its pass is waited for, again
    // without lock_.
    waitForCallbacks();
    return true;
}

// First the wrap, then the fold into the counter's loop. With no wrap, a loop from 20 to 100 and a
// count of 90, 30 more frames make 120, which folds to 20 + (120 - 20) % 80 = 40.
void Mixer::advanceCounter(Voice& v, uint32_t frames) {
    int64_t c = int64_t(v.counter) + frames;
    if (v.wrap > 0) c %= v.wrap;
    const int64_t ls = v.counterLoopStart, le = v.counterLoopEnd;
    if (le >= 0 && c >= le) {
        if (ls >= 0 && ls < le) c = ls + (c - ls) % (le - ls);
        else c += ls - le;
    }
    v.counter = int32_t(c);
}

// Mixes from output frame o towards n until the cursor reaches end (a loop end, the end of
// the buffer or just past a notification frame); returns the output frame reached.
uint32_t Mixer::mixRun(Voice& v, int32_t* acc, uint32_t o, uint32_t n, uint32_t end) {
    const uint8_t* data = v.data.data();
    const int32_t ba = v.blockAlign, ch = v.format.channels, bits = v.format.bitsPerSample;
    const int32_t gl = v.gainL, gr = v.gainR;
    const int32_t* w = v.weights.data();
    for (;;) {
        // Steps the cursor over the whole frames in phase, but not past end; the rest waits in
        // phase for the far side of a jump. At 2.5 frames a step and one frame before end, the
        // cursor takes 1 and the other 1.5 count from the loop start.
        const uint64_t whole = v.phase >> 32;
        if (whole) {
            const uint64_t take = std::min<uint64_t>(whole, end - v.pos);
            v.pos += uint32_t(take);
            v.phase -= take << 32;
            if (v.pos >= end) return o;
        }
        // Tested after the stepping, so that even with the output full the cursor is up to date
        // and a notification just passed is seen in this stretch.
        if (o == n) return o;
        if (v.step == kOne && v.phase == 0) {
            // Same rate as the device: frames are copied one for one.
            const uint32_t k = std::min(n - o, end - v.pos);
            if (ch == 2 && bits == 16) {
                const uint8_t* p = data + size_t(v.pos) * 4;
                for (uint32_t i = 0; i < k; ++i, p += 4) {
                    acc[2 * (o + i)] += applyGain(int16_t(uint16_t(p[0] | (p[1] << 8))), gl);
                    acc[2 * (o + i) + 1] += applyGain(int16_t(uint16_t(p[2] | (p[3] << 8))), gr);
                }
            } else {
                for (uint32_t i = 0; i < k; ++i) {
                    int32_t l, r;
                    frameAt(data, ba, ch, bits, w, v.pos + i, l, r);
                    acc[2 * (o + i)] += applyGain(l, gl);
                    acc[2 * (o + i) + 1] += applyGain(r, gr);
                }
            }
            v.pos += k;
            o += k;
            if (v.pos >= end) return o;
            continue;
        }
        int32_t l, r;
        frameAt(data, ba, ch, bits, w, v.pos, l, r);
        const uint32_t frac = uint32_t(v.phase);
        if (frac) {
            // Linear interpolation towards the frame that plays next.
            uint32_t next = v.pos + 1;
            // At the loop end the neighbour is the frame the jump lands on, at the end of a
            // looping buffer it is frame 0. A one-shot sound holds its last frame, so nothing past
            // the data is read.
            if (v.loopEnd > 0 && next == uint32_t(v.loopEnd))
                next = uint32_t(v.loopStart) < v.frames ? uint32_t(v.loopStart) : 0;
            else if (next >= v.frames) next = v.looping ? 0 : v.pos;
            int32_t l2, r2;
            frameAt(data, ba, ch, bits, w, next, l2, r2);
            l += int32_t((int64_t(l2 - l) * frac) >> 32);
            r += int32_t((int64_t(r2 - r) * frac) >> 32);
        }
        acc[2 * o] += applyGain(l, gl);
        acc[2 * o + 1] += applyGain(r, gr);
        ++o;
        v.phase += v.step;
    }
}

void Mixer::mixVoice(Voice& v, int32_t* acc, uint32_t n) {
    uint32_t o = 0;
    while (o < n && v.playing) {
        // A cursor already past the loop end, say after setCursor, plays on to the end of the
        // buffer.
        const bool loopActive = v.loopEnd > 0 && v.pos < uint32_t(v.loopEnd);
        uint32_t end = v.frames;
        if (loopActive) end = std::min(end, uint32_t(v.loopEnd));
        // A notification on frame f is passed once the cursor stands at f + 1, hence the extra
        // one.
        for (int32_t i = 0; i < v.notifyCount; ++i)
            if (v.notifyFrames[size_t(i)] >= v.pos) end = std::min(end, v.notifyFrames[size_t(i)] + 1);
        const uint32_t from = v.pos;
        o = mixRun(v, acc, o, n, end);
        // Comes before the jump below, which overwrites the count with the frame it lands on.
        advanceCounter(v, v.pos - from);
        for (int32_t i = 0; i < v.notifyCount; ++i) {
            const uint32_t f = v.notifyFrames[size_t(i)];
            if (f >= from && f < v.pos) {
                if (v.due[size_t(i)] < 0xFFFF) ++v.due[size_t(i)];
                v.anyDue = true;
            }
        }
        if (v.pos < end) break;  // output full
        if (loopActive && v.pos == uint32_t(v.loopEnd)) {
            v.pos = uint32_t(v.loopStart) < v.frames ? uint32_t(v.loopStart) : 0;
            v.counter = int32_t(v.pos);
        } else if (v.pos >= v.frames) {
            // A looping buffer keeps its phase across the seam, so no fraction of a frame is lost;
            // a one-shot sound clears it for the next play.
            if (v.looping) {
                v.pos = 0;
            } else {
                v.playing = false;
                v.pos = 0;
                v.phase = 0;
            }
        }
    }
}

// Chooses end as mixVoice does and turns the distance into output frames, rounded up; the two must
// stay in step or callbacks come late. At 22050 Hz, with the cursor at 10 and a notification on
// frame 12, three source frames at 0.5 a step take 6 output frames. Needs lock_ held.
uint32_t Mixer::framesToNextNotification(uint32_t most) const {
    for (const Voice& v : voices_) {
        if (!v.used || !v.playing || v.notifyCount == 0 || v.step == 0) continue;
        uint32_t end = v.frames;
        if (v.loopEnd > 0 && v.pos < uint32_t(v.loopEnd)) end = std::min(end, uint32_t(v.loopEnd));
        for (int32_t i = 0; i < v.notifyCount; ++i)
            if (v.notifyFrames[size_t(i)] >= v.pos) end = std::min(end, v.notifyFrames[size_t(i)] + 1);
        // Output frames until the cursor has advanced end - pos frames.
        const uint64_t need = uint64_t(end - v.pos) << 32;
        const uint64_t k = need > v.phase ? (need - v.phase + v.step - 1) / v.step : 1;
        // At least 1, even when phase already covers the distance, or render would never finish.
        most = uint32_t(std::min<uint64_t>(most, std::max<uint64_t>(k, 1)));
    }
    return most;
}

uint32_t Mixer::mixChunk(int16_t* out, uint32_t frames) {
    std::array<int32_t, 2 * kChunkFrames> acc{};
    {
        std::lock_guard g(lock_);
        // A stretch ends where a notification comes due, so that it is handled on time.
        frames = framesToNextNotification(std::min(frames, kChunkFrames));
        for (Voice& v : voices_) {
            if (v.used && v.playing) mixVoice(v, acc.data(), frames);
            if (v.used && v.tailLeft > 0) mixTail(v, acc.data(), frames);
        }
    }
    // Clamped once, after the whole sum: 30000 + 20000 - 25000 stays 25000, where clamping on the
    // way would cut it.
    for (uint32_t i = 0; i < 2 * frames; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    return frames;
}

// Copies and clears the counts under lock_, then calls with only fireLock_ held, so a callback can
// write to or stop a buffer without a deadlock. A frame passed twice in the stretch gives two
// calls.
void Mixer::fireDue() {
    std::lock_guard f(fireLock_);
    for (Voice& slot : voices_) {
        AudioNotifyFn fn;
        void* user;
        std::array<uint16_t, kAudioMaxNotifications> due;
        {
            std::lock_guard g(lock_);
            if (!slot.used || !slot.anyDue || !slot.notifyFn) continue;
            fn = slot.notifyFn;
            user = slot.notifyUser;
            due = slot.due;
            slot.due.fill(0);
            slot.anyDue = false;
        }
        for (int32_t i = 0; i < kAudioMaxNotifications; ++i)
            for (uint16_t k = 0; k < due[size_t(i)]; ++k) fn(user, i);
    }
}

void Mixer::settleAll() {
    std::lock_guard f(fireLock_);
    for (Voice& slot : voices_) {
        AudioNotifyFn fn;
        void* user;
        {
            std::lock_guard g(lock_);
            if (!slot.used || !slot.notifyFn) continue;
            fn = slot.notifyFn;
            user = slot.notifyUser;
        }
        fn(user, kAudioSettle);
    }
}

// Callbacks run between stretches, so what they write at the cursor can be heard from the next
// stretch on.
void Mixer::render(int16_t* out, uint32_t frames, bool settle) {
    while (frames > 0) {
        if (settle) settleAll();
        const uint32_t k = mixChunk(out, frames);
        fireDue();
        out += 2 * k;
        frames -= k;
    }
}

}  // namespace host
