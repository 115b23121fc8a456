#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_parts.h"

namespace host {

bool SdlEvents::pending() { return !posted_.empty() || SDL_PollEvent(nullptr) != 0; }

bool SdlEvents::poll(Event& out) {
    if (!posted_.empty()) {
        out = std::move(posted_.front());
        posted_.erase(posted_.begin());
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (translate(e, out)) return true;
    }
    return false;
}

bool SdlEvents::translate(const SDL_Event& e, Event& out) {
    out = Event{};
    switch (e.type) {
        case SDL_QUIT:
            // A signal or the session ending: the window is going away.
            out.type = EventType::Destroy;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out.type = EventType::CloseRequest; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::Activate; out.value = 1; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::Activate; out.value = 0; return true;
                case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Expose; return true;
                default: return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            out.key = keyCodeFromScancode(e.key.keysym.scancode);
            const Uint16 m = e.key.keysym.mod;
            out.value = ((m & KMOD_SHIFT) ? ModShift : 0) | ((m & KMOD_CTRL) ? ModCtrl : 0) | ((m & KMOD_ALT) ? ModAlt : 0);
            out.button = e.key.repeat;
            return true;
        }
        case SDL_MOUSEMOTION:
            out.type = EventType::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            out.type = EventType::MouseButton;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: out.button = 0; break;
                case SDL_BUTTON_RIGHT: out.button = 1; break;
                case SDL_BUTTON_MIDDLE: out.button = 2; break;
                case SDL_BUTTON_X1: out.button = 3; break;
                case SDL_BUTTON_X2: out.button = 4; break;
                default: return false;
            }
            out.value = e.type == SDL_MOUSEBUTTONDOWN;
            out.x = e.button.x;
            out.y = e.button.y;
            return true;
        }
        case SDL_MOUSEWHEEL:
            out.type = EventType::Wheel;
            out.value = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
            return out.value != 0;
        case SDL_TEXTINPUT:
            out.type = EventType::TextInput;
            out.text = e.text.text;
            return true;
        case SDL_TEXTEDITING:
            out.type = EventType::TextEditing;
            out.text = e.edit.text;
            out.value = e.edit.start;
            return true;
        default:
            return false;
    }
}

}  // namespace host
