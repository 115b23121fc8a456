#pragma once
// Whether Alt was down when the window manager asked the window to close. A desktop that
// keeps Alt+F4 for itself sends a close request instead of the key; by the time the request
// is read, Alt may be up, SDL may have queued Alt's release before the request (it reads the
// keyboard afresh when the desktop's hold on it ends), and the desktop may even have sent the
// request after Alt was let go. The watch follows Alt through the window system's own key
// events in the order they were queued, and takes the time the desktop stamped on its request
// to see whether Alt was down then; without those events, SDL's key events in their order.
#include <SDL.h>

#include <array>
#include <cstdint>

namespace host {

class AltWatch {
public:
    // Asks SDL for the window system's own events.
    AltWatch();
    // Every event SDL delivers, in queue order.
    void see(const SDL_Event& e);
    // Whether Alt was down for the close request just seen.
    bool atClose() const { return atClose_; }

private:
    bool rawAltAt(uint32_t time) const;

    bool sdlDown_ = false;  // from SDL's key events
    bool seenRaw_ = false;  // the window system's key events are seen (X11)
    bool rawDown_ = false;  // from them
    // The times (window-system milliseconds) of Alt's last press and release, 0 unknown.
    uint32_t pressedAt_ = 0, releasedAt_ = 0;
    // Alt's release was seen only by the keyboard's state when the desktop let go of it: it
    // came after the desktop took the keyboard, so after the key the desktop took, and before
    // the next event the window system stamps, whose time becomes the release's.
    bool releaseAfterGrab_ = false;
    // The raw key event just seen, until SDL's key event made from it names the key.
    bool pending_ = false, pendingPress_ = false;
    uint8_t pendingCode_ = 0;
    uint32_t pendingTime_ = 0;
    std::array<bool, 256> altCodes_{};  // raw key codes that SDL reads as an Alt key
    uint32_t requestTime_ = 0;          // the time on the desktop's last request, 0 none
    bool atClose_ = false;
};

}  // namespace host
