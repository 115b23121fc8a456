// The SDL audio device: one callback on SDL's audio thread mixes every playing buffer.
#include <SDL.h>

#include "host/mixer.h"
#include "host/sdl/sdl_parts.h"

namespace host {
namespace {

class SdlAudio final : public Audio {
public:
    ~SdlAudio() override { close(); }

    // A repeat call while the device is open changes nothing, so one successful open holds one
    // reference to SDL's audio subsystem, given back by close() or by the failure path here.
    bool open() override {
        if (device_ != 0) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudio::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; the callback does not run until this.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void close() override {
        if (device_ == 0) return;
        // Returns once a running callback has finished, so none can still reach this object
        // through userdata; the destructor depends on that.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool isOpen() const override { return device_ != 0; }

private:
    static void SDLCALL callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudio*>(user);
        // len is in bytes and a stereo frame of 16-bit samples takes 4, so 4096 bytes are 1024
        // frames.
        self->render(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4, false);
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<Audio> makeSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace host
