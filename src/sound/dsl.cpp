/*
 * Keeps one host audio device and a fixed table of channel records, and turns calls made by
 * channel number into calls on that channel's host buffer. DSLcreate opens the device and clears
 * the table, so it has to come before any load or play. A sound enters a channel through
 * DSLloadTable, or through DSLsetChannelFormat, DSLcreateBuffer and DSLwriteBuffer in that order;
 * DSLplay then applies the loop and counter fields stored in the record. The playing flag in each
 * record is shared by the play, stop and status calls under one lock. Buffers are detached under
 * that lock and released after it is dropped.
 */
#include "sound/dsl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "host/audio.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "sound/sound_files.h"

namespace {

// audio is set and cleared together with created, so a true created means the pointer can be used.
// owner is written before the device opens, so a failed DSLcreate changes it too.
struct DslLayer {
    bool created = false;
    host::Audio* audio = nullptr;
    const host::Display* owner = nullptr;
    WaveFormat primary{};
};

DslLayer gDsl;
std::array<DslChannel, kDslChannels> gDslChannels{};
// Guards the channel records; never held across a host call that waits for callbacks.
std::mutex gDslLock;

struct PrimaryEntry {
    uint32_t flag;
    int32_t rate, channels, bits;
};
// Each rate takes four successive bits: mono 8, stereo 8, mono 16, stereo 16. So 0x80 is 22050 Hz,
// stereo, 16-bit.
constexpr PrimaryEntry kPrimaryFormats[] = {
    {0x1, 11025, 1, 8},     {0x2, 11025, 2, 8},     {0x4, 11025, 1, 16},     {0x8, 11025, 2, 16},
    {0x10, 22050, 1, 8},    {0x20, 22050, 2, 8},    {0x40, 22050, 1, 16},    {0x80, 22050, 2, 16},
    {0x100, 44100, 1, 8},   {0x200, 44100, 2, 8},   {0x400, 44100, 1, 16},   {0x800, 44100, 2, 16},
    {0x1000, 48000, 1, 8},  {0x2000, 48000, 2, 8},  {0x4000, 48000, 1, 16},  {0x8000, 48000, 2, 16},
    {0x10000, 96000, 1, 8}, {0x20000, 96000, 2, 8}, {0x40000, 96000, 1, 16}, {0x80000, 96000, 2, 16},
};

bool valid(int32_t ch) { return ch >= 0 && ch < kDslChannels; }
// Does no range check; callers test valid() first.
DslChannel& rec(int32_t ch) { return gDslChannels[size_t(ch)]; }

// The speakers come from the extensible format's mask; a plain format has the usual ones.
host::PcmFormat pcmOf(const WaveFormat& f) {
    return {f.channels, f.bitsPerSample, int32_t(f.samplesPerSec),
            f.formatTag == kWaveFormatExtensible ? f.channelMask : 0u};
}

// Stops a playing channel: the loop region goes, the buffer stops, the cursor stays.
void stopLocked(DslChannel& c) {
    // Channels that are not playing cause no host call, which lets DSLstopAll run over empty
    // records.
    if (!(c.flags & kDslPlaying)) return;
    gDsl.audio->setLoopRegion(c.buffer, 0, 0);
    gDsl.audio->stop(c.buffer);
    c.flags &= ~kDslPlaying;
}

// Stops the channel and forgets its buffer; returns the buffer to release (outside the lock).
int32_t detachLocked(DslChannel& c) {
    // Must precede the clearing below, because stopLocked still needs the buffer number.
    if (c.buffer) stopLocked(c);
    const int32_t b = c.buffer;
    c.buffer = 0;
    // The format, data length, loop points and counter fields survive on purpose: DSLcreateBuffer
    // builds the new buffer from the format and length left here.
    c.flags = 0;
    return b;
}

// Without a buffer the values simply wait in the record until DSLplay pushes them.
void pushCounter(const DslChannel& c) {
    if (c.buffer) gDsl.audio->setCounter(c.buffer, c.wrapLength, c.counterLoopStart, c.counterLoopEnd);
}

// Expects the format and data length to be in the record already and the old buffer to be
// detached. An unplayable format gives 0 without asking the host.
int32_t makeBuffer(DslChannel& c) {
    if (!DSLformatPlayable(c.format)) return 0;
    c.buffer = gDsl.audio->createBuffer(pcmOf(c.format), c.dataLength);
    return c.buffer;
}

}  // namespace

int32_t DSLcreate(const host::Display* owner, uint32_t formatFlag) {
    if (!owner) {
        SYSdebugOut("DSLcreate : Windows Handle error\n");
        return 0;
    }
    // The old device goes first, while its buffers can still be released on it.
    if (gDsl.created) DSLrelease();
    gDsl.owner = owner;
    gDsl.primary = WaveFormat{};
    bool known = false;
    for (const PrimaryEntry& e : kPrimaryFormats) {
        // The flag is compared whole, so two bits combined, such as 0x3, match no entry.
        if (e.flag != formatFlag) continue;
        gDsl.primary = DSLmakePcmFormat(e.channels, e.bits, e.rate);
        known = true;
    }
    host::Audio* audio = host::installed() ? host::current().audio.get() : nullptr;
    if (!audio || !audio->open()) {
        SYSdebugOut("DSLcreate : DirectSoundCreate error\n");
        return 0;
    }
    if (!known) {
        // The device mixes at 44.1 kHz stereo 16-bit whatever the flag; an unknown flag
        // still fails as setting that format would.
        SYSdebugOut("DSLcreate : SetFormat play format error\n");
        audio->close();
        return 0;
    }
    // The layer counts as created from here on, after the checks above have passed. The reset also
    // drops loop, counter and format values set before creation.
    std::lock_guard g(gDslLock);
    gDsl.audio = audio;
    gDsl.created = true;
    gDslChannels = {};
    return 1;
}

void DSLrelease() {
    if (gDsl.created) {
        // Both calls take gDslLock themselves, and it is not recursive, so this function may lock
        // only after them. The buffers go before the device closes.
        DSLstopAll();
        DSLreleaseAll();
        gDsl.audio->close();
    }
    std::lock_guard g(gDslLock);
    gDsl.created = false;
    gDsl.audio = nullptr;
}

bool DSLcreated() { return gDsl.created; }
const WaveFormat& DSLprimaryFormat() { return gDsl.primary; }
const host::Display* DSLowner() { return gDsl.owner; }
host::Audio* DSLaudio() { return gDsl.created ? gDsl.audio : nullptr; }

// Cursors stay where they are, unlike with DSLstop, which rewinds.
int32_t DSLstopAll() {
    if (!gDsl.created) return 0;
    std::lock_guard g(gDslLock);
    for (DslChannel& c : gDslChannels) stopLocked(c);
    return 1;
}

int32_t DSLreleaseAll() {
    if (!gDsl.created) return 0;
    // Collects the buffer numbers under the lock and releases them after it; 0 marks a channel
    // that had none.
    std::array<int32_t, kDslChannels> old{};
    {
        std::lock_guard g(gDslLock);
        for (int32_t i = 0; i < kDslChannels; ++i) old[size_t(i)] = detachLocked(rec(i));
    }
    for (int32_t b : old)
        if (b) gDsl.audio->releaseBuffer(b);
    return 1;
}

// The old sound is dropped before the new file is read, so a failed load leaves the channel
// without a buffer but with the new name.
int32_t DSLloadTable(int32_t ch, std::string_view fileName) {
    if (!gDsl.created || !valid(ch)) return 0;
    int32_t old;
    {
        std::lock_guard g(gDslLock);
        old = detachLocked(rec(ch));
        gsx::copyText(rec(ch).fileName, fileName);
    }
    if (old) gDsl.audio->releaseBuffer(old);
    // Read back from the record, so the name opened is the one that fitted its field. An empty
    // name just unloads the channel and returns 0.
    const std::string name = rec(ch).fileName;
    if (name.empty()) return 0;
    std::vector<uint8_t> image;
    if (!SNDreadFile(name, image)) {
        SYSdebugOut("Sound Load Error:[%s]\n", name.c_str());
        return 0;
    }
    WaveImage w;
    if (!DSLparseWave(image, w)) {
        SYSdebugOut("DSLloadTable : [%s] is no WAV file (no RIFF WAVE with a fmt and a data chunk)\n", name.c_str());
        return 0;
    }
    if (const std::string why = DSLwaveRefusal(w.format); !why.empty()) {
        SYSdebugOut("DSLloadTable : [%s] cannot be played: %s\n", name.c_str(), why.c_str());
        return 0;
    }
    // Converted outside the lock: the mixer may want it meanwhile.
    std::vector<uint8_t> samples(image.begin() + w.dataOffset, image.begin() + w.dataOffset + w.dataLength);
    image = {};
    WaveFormat format = w.format;
    DSLwaveToMixer(format, samples);
    std::lock_guard g(gDslLock);
    DslChannel& c = rec(ch);
    c.format = format;
    c.dataOffset = w.dataOffset;
    // The size after conversion for the mixer, which may differ from the length of the file's data
    // chunk; the buffer is created with this size.
    c.dataLength = uint32_t(samples.size());
    if (!makeBuffer(c)) {
        SYSdebugOut("DSLloadTable : CreateSoundBuffer  error [%s]\n", name.c_str());
        return 0;
    }
    gDsl.audio->write(c.buffer, 0, samples);
    return 1;
}

int32_t DSLcreateBuffer(int32_t ch) {
    if (!gDsl.created || !valid(ch)) return 0;
    int32_t old;
    {
        std::lock_guard g(gDslLock);
        old = detachLocked(rec(ch));
        rec(ch).fileName[0] = 0;
    }
    if (old) gDsl.audio->releaseBuffer(old);
    // Locked a second time because the old buffer had to be released without the lock.
    std::lock_guard g(gDslLock);
    if (!makeBuffer(rec(ch))) {
        SYSdebugOut("DSLloadTable : CreateSoundBuffer  error\n");
        return 0;
    }
    return 1;
}

uint32_t DSLwriteBuffer(int32_t ch, uint32_t offset, std::span<const uint8_t> src) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    const DslChannel& c = rec(ch);
    if (!c.buffer) return 0;
    return gDsl.audio->write(c.buffer, offset, src);
}

int32_t DSLplay(int32_t ch, uint32_t flags) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    DslChannel& c = rec(ch);
    if (!c.buffer) return 0;
    // 176400 bytes at 4 bytes per frame are 44100 frames. A block align of 0 gives 0 frames, so
    // any loop end above 0 is then refused; a loop end equal to the frame count is accepted.
    const uint32_t frames = c.format.blockAlign ? c.dataLength / c.format.blockAlign : 0;
    if (c.loopEnd > 0 && uint32_t(c.loopEnd) > frames) {
        // The loop end cannot be marked inside the buffer: the play fails, as a stop would.
        SYSdebugOut("DSLplay : loop end %d past the end of [%s]\n", c.loopEnd, c.fileName);
        if (c.flags & kDslPlaying) {
            stopLocked(c);
            gDsl.audio->setCursor(c.buffer, 0);
        }
        return 0;
    }
    // The mixer jumps from the loop end to the loop start itself, frame-exactly. The jump
    // goes back by the loop end and on by the loop start only when that is 1 or more: from a
    // start of 0 (or below) it would land before the buffer, so it is refused and the
    // buffer plays on to its end (and wraps there when looping).
    const bool region = c.loopEnd > 0 && c.loopStart >= 1;
    // Points 1000 and 44100 are installed as they are; points 0 and 44100 become 0, 0, which also
    // removes a region left from an earlier play.
    gDsl.audio->setLoopRegion(c.buffer, region ? c.loopStart : 0, region ? c.loopEnd : 0);
    // Reset before the play starts, so the sample counter begins at 0 for this play.
    gDsl.audio->setCounterValue(c.buffer, 0);
    pushCounter(c);
    if (!gDsl.audio->play(c.buffer, (flags & 1) != 0)) {
        SYSdebugOut("DSLloadTable : play  error\n");
        return 0;
    }
    // Set after the host has accepted the play; stopLocked and DSLstop rely on this flag.
    c.flags |= kDslPlaying;
    return 1;
}

int32_t DSLstop(int32_t ch) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    DslChannel& c = rec(ch);
    // The recorded flag decides, not the host. A sound that ran out but was not yet seen by
    // DSLgetStatus is still stopped and rewound here.
    if (!(c.flags & kDslPlaying)) return 1;
    stopLocked(c);
    gDsl.audio->setCursor(c.buffer, 0);
    return 1;
}

int32_t DSLgetStatus(int32_t ch, uint32_t* out) {
    // Cleared before any check, so a failing call leaves 0 in it.
    if (out) *out = 0;
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    DslChannel& c = rec(ch);
    if (!c.buffer) return 0;
    const int32_t st = gDsl.audio->status(c.buffer);
    if (st < 0) {
        SYSdebugOut("DSLloadTable : GetStatus  error\n");
        return 0;
    }
    if (st == 1) {
        c.flags |= kDslPlaying;
        if (out) *out |= kDslPlaying;
    } else {
        // The buffer ended by itself: this brings the flag in line with the host and removes the
        // loop region.
        stopLocked(c);
    }
    return 1;
}

int32_t DSLsetVolume(int32_t ch, int32_t volume) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    const DslChannel& c = rec(ch);
    const int32_t v = std::clamp(volume, 0, 100);
    // Maps 0..100 to -10000..0 on the host's scale: 75 gives -2500.
    if (!c.buffer || !gDsl.audio->setVolume(c.buffer, v * 100 - 10000)) {
        SYSdebugOut("DSLsetVolume : SetVolume  error\n");
        return 0;
    }
    return 1;
}

int32_t DSLsetPan(int32_t ch, int32_t pan) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    const DslChannel& c = rec(ch);
    const int32_t p = std::clamp(pan, -100, 100);
    // Maps -100..100 to -10000..10000: 50 gives 5000.
    if (!c.buffer || !gDsl.audio->setPan(c.buffer, p * 10000 / 100)) {
        SYSdebugOut("DSLsetPan : SetPan  error\n");
        return 0;
    }
    return 1;
}

int32_t DSLgetPosition(int32_t ch) {
    if (!gDsl.created || !valid(ch)) return -1;
    std::lock_guard g(gDslLock);
    const DslChannel& c = rec(ch);
    // A channel that is not playing reports -1, not its last position.
    if (!c.buffer || gDsl.audio->status(c.buffer) != 1) return -1;
    const int64_t bytes = gDsl.audio->cursor(c.buffer);
    if (bytes < 0 || c.format.blockAlign == 0) return -1;
    // The host's cursor is in bytes: 8820 bytes at 4 per frame is frame 2205.
    return int32_t(bytes / c.format.blockAlign);
}

// The pointer stays valid because the table is static, but access through it bypasses gDslLock,
// and DSLcreate resets what it points to.
DslChannel* DSLchannel(int32_t ch) { return valid(ch) ? &rec(ch) : nullptr; }

void DSLsetWrapLength(int32_t ch, int32_t frames) {
    if (!valid(ch)) return;
    std::lock_guard g(gDslLock);
    rec(ch).wrapLength = frames;
    // Pushes the wrap length together with the stored counter loop, since the host takes all three
    // in one call.
    if (gDsl.created) pushCounter(rec(ch));
}

void DSLsetCounterLoop(int32_t ch, int32_t start, int32_t end) {
    if (!valid(ch)) return;
    std::lock_guard g(gDslLock);
    rec(ch).counterLoopStart = start;
    rec(ch).counterLoopEnd = end;
    if (gDsl.created) pushCounter(rec(ch));
}

void DSLsetLoopPoints(int32_t ch, int32_t start, int32_t end) {
    if (!valid(ch)) return;
    std::lock_guard g(gDslLock);
    DslChannel& c = rec(ch);
    c.loopStart = start;
    c.loopEnd = end;
    // A playing channel's region is the one DSLplay installed; new points apply at the next play.
}

void DSLsetFileName(int32_t ch, std::string_view name) {
    if (!valid(ch)) return;
    std::lock_guard g(gDslLock);
    gsx::copyText(rec(ch).fileName, name);
}

// Changes the record alone. An existing buffer keeps its size until DSLcreateBuffer replaces it,
// while DSLplay and DSLgetPosition already count frames by the new values.
void DSLsetChannelFormat(int32_t ch, const WaveFormat& format, uint32_t dataLength) {
    if (!valid(ch)) return;
    std::lock_guard g(gDslLock);
    rec(ch).format = format;
    rec(ch).dataLength = dataLength;
}

int32_t DSLgetSampleCounter(int32_t ch) {
    if (!gDsl.created || !valid(ch)) return -1;
    std::lock_guard g(gDslLock);
    const DslChannel& c = rec(ch);
    return c.buffer ? gDsl.audio->counter(c.buffer) : -1;
}

int32_t DSLblockAlign(int32_t ch) {
    if (!valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    return rec(ch).format.blockAlign;
}

// The number holds until the channel is loaded, created or released again.
int32_t DSLhostBuffer(int32_t ch) {
    if (!gDsl.created || !valid(ch)) return 0;
    std::lock_guard g(gDslLock);
    return rec(ch).buffer;
}
