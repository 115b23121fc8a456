/*
 * Passes each sound call straight on to the Mixer that an Audio makes for itself and owns, and
 * hands back the mixer's answer unchanged. No copy of a buffer's state is kept on this side, so
 * ids, cursors and counters mean whatever the mixer says. The one computation here picks a speaker
 * mask from a channel count.
 */
#include "host/audio.h"

#include "host/mixer.h"

namespace host {

// Gives one speaker per channel for 3 to 8 channels: 4 means the front and back pairs, 7 has a
// back centre and two sides in place of the back pair. Mono, stereo and any other count, zero and
// negatives included, give 0.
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

Audio::Audio() : mixer_(std::make_unique<Mixer>()) {}
Audio::~Audio() = default;

int32_t Audio::createBuffer(const PcmFormat& format, uint32_t bytes) { return mixer_->createBuffer(format, bytes); }
void Audio::releaseBuffer(int32_t id) { mixer_->releaseBuffer(id); }
void Audio::releaseAll() { mixer_->releaseAll(); }
uint32_t Audio::write(int32_t id, uint32_t offset, std::span<const uint8_t> src) {
    return mixer_->write(id, offset, src);
}
bool Audio::play(int32_t id, bool looping) { return mixer_->play(id, looping); }
bool Audio::stop(int32_t id) { return mixer_->stop(id); }
int32_t Audio::status(int32_t id) { return mixer_->status(id); }
int64_t Audio::cursor(int32_t id) { return mixer_->cursor(id); }
bool Audio::setCursor(int32_t id, uint32_t byteOffset) { return mixer_->setCursor(id, byteOffset); }
bool Audio::setVolume(int32_t id, int32_t mB) { return mixer_->setVolume(id, mB); }
bool Audio::setPan(int32_t id, int32_t pan) { return mixer_->setPan(id, pan); }
// The region is counted in frames, while write and setCursor take byte offsets: in a 16-bit stereo
// buffer frame 100 starts at byte 400.
bool Audio::setLoopRegion(int32_t id, int32_t startFrame, int32_t endFrame) {
    return mixer_->setLoopRegion(id, startFrame, endFrame);
}
bool Audio::setCounter(int32_t id, int32_t wrap, int32_t counterLoopStart, int32_t counterLoopEnd) {
    return mixer_->setCounter(id, wrap, counterLoopStart, counterLoopEnd);
}
bool Audio::setCounterValue(int32_t id, int32_t value) { return mixer_->setCounterValue(id, value); }
int32_t Audio::counter(int32_t id) { return mixer_->counter(id); }
bool Audio::setNotifications(int32_t id, std::span<const uint32_t> byteOffsets, AudioNotifyFn fn, void* user) {
    return mixer_->setNotifications(id, byteOffsets, fn, user);
}

}  // namespace host
