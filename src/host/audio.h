#pragma once
// Audio: one output device at 44.1 kHz stereo 16-bit, and the sound buffers (host/mixer.h)
// that the backend resamples and mixes into it. The mixing itself is shared by both
// backends; a backend only opens the device and drives the mixer (the SDL audio callback,
// or the headless virtual clock).
#include "host/mixer.h"

namespace host {

class Audio : public Mixer {
public:
    Audio() = default;
    virtual ~Audio() = default;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device; false when it cannot be opened (the game then runs silent). Buffers
    // may exist while the device is closed; they are simply not heard.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True for the headless backend, whose time moves only with the virtual clock.
    virtual bool virtualTime() const { return false; }

protected:
    // Only the backend that drives the device mixes.
    using Mixer::render;
};

}  // namespace host
