#pragma once
// Audio: a device at 44.1 kHz stereo 16-bit and sound buffers of any PCM format, mixed by
// the backend. Filled in with the sound subsystem.

namespace host {

class Audio {
public:
    virtual ~Audio() = default;
};

}  // namespace host
