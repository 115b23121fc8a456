#include "host/sdl/sdl_alt_watch.h"

#include <SDL_syswm.h>

namespace host {

namespace {

bool isAlt(const SDL_Event& e) {
    return e.key.keysym.scancode == SDL_SCANCODE_LALT || e.key.keysym.scancode == SDL_SCANCODE_RALT;
}

// Window-system times wrap at 32 bits.
bool before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

#if defined(SDL_VIDEO_DRIVER_X11)
// The server's time on an event that carries one, else 0.
uint32_t stampOf(const XEvent& x) {
    switch (x.type) {
        case KeyPress:
        case KeyRelease: return uint32_t(x.xkey.time);
        case ButtonPress:
        case ButtonRelease: return uint32_t(x.xbutton.time);
        case MotionNotify: return uint32_t(x.xmotion.time);
        case EnterNotify:
        case LeaveNotify: return uint32_t(x.xcrossing.time);
        case PropertyNotify: return uint32_t(x.xproperty.time);
        default: return 0;
    }
}
#endif

}  // namespace

AltWatch::AltWatch() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool AltWatch::rawAltAt(uint32_t time) const {
    if (rawDown_) return true;
    if (time == 0 || pressedAt_ == 0 || before(time, pressedAt_)) return false;
    return releaseAfterGrab_ || (releasedAt_ != 0 && before(time, releasedAt_));
}

void AltWatch::see(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        sdlDown_ = (e.key.keysym.mod & KMOD_ALT) != 0;
        // SDL's event made from the raw one before it: that raw code is an Alt key.
        if (pending_ && isAlt(e) && (e.type == SDL_KEYDOWN) == pendingPress_ && !altCodes_[pendingCode_]) {
            altCodes_[pendingCode_] = true;
            rawDown_ = pendingPress_;
            (pendingPress_ ? pressedAt_ : releasedAt_) = pendingTime_;
        }
        pending_ = false;
        return;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        atClose_ = seenRaw_ ? rawAltAt(requestTime_) : sdlDown_;
        requestTime_ = 0;
        return;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The keys go elsewhere now (SDL says nothing when the desktop only holds the keyboard
        // for a key it keeps, Alt+F4 among them).
        rawDown_ = sdlDown_ = false;
        pressedAt_ = releasedAt_ = 0;
        releaseAfterGrab_ = false;
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    pending_ = false;
    if (releaseAfterGrab_) {
        if (const uint32_t t = stampOf(x)) {
            releasedAt_ = t;
            releaseAfterGrab_ = false;
        }
    }
    switch (x.type) {
        case KeyPress:
        case KeyRelease: {
            seenRaw_ = true;
            const uint8_t code = uint8_t(x.xkey.keycode);
            const bool press = x.type == KeyPress;
            if (altCodes_[code]) {
                rawDown_ = press;
                (press ? pressedAt_ : releasedAt_) = uint32_t(x.xkey.time);
            }
            pending_ = true;
            pendingPress_ = press;
            pendingCode_ = code;
            pendingTime_ = uint32_t(x.xkey.time);
            break;
        }
        case KeymapNotify: {
            // The keyboard as it was when the window got the focus back.
            bool down = false;
            for (size_t c = 8; c < altCodes_.size(); ++c)
                if (altCodes_[c] && (x.xkeymap.key_vector[c / 8] & (1 << (c % 8)))) down = true;
            if (rawDown_ && !down) {
                releaseAfterGrab_ = true;
                releasedAt_ = 0;
            }
            rawDown_ = down;
            break;
        }
        case ClientMessage:
            // The desktop's requests carry the time of what the player did to ask them.
            if (x.xclient.format == 32) requestTime_ = uint32_t(x.xclient.data.l[1]);
            break;
        default: break;
    }
#endif
}

}  // namespace host
