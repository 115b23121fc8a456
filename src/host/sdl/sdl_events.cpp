/*
 * Turns SDL's event queue into the engine's events, one for each successful poll. Posted events go
 * first, then SDL's queue is read until something translates, and when it runs dry the pointer is
 * sampled if it has left the window. Window, key, mouse and text events are translated directly
 * and the rest go on to the pad code, which keeps a state for each open pad so that direction
 * buttons and stick can share an axis. A pad's device number is its position in pads_. The display
 * must outlive this object, since it maps pointer positions into the page.
 */
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_parts.h"

#include <climits>

namespace host {

// Closes the pads still open, so it has to run before SDL_Quit; the host resets its events first
// for that reason. A mapped pad's joystick was obtained through its controller, so only the
// controller is closed.
SdlEvents::~SdlEvents() {
    for (Pad& p : pads_) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        else if (p.joystick) SDL_JoystickClose(p.joystick);
    }
}

// With a null argument SDL_PollEvent leaves the event in the queue. The waiting event may be one
// that translate drops, so true here does not promise that poll will return one.
bool SdlEvents::pending() { return !posted_.empty() || SDL_PollEvent(nullptr) != 0; }

// SDL's queue is touched only once posted_ is empty. The second half of a diagonal hat move relies
// on this: it is posted while the first half is returned, so it comes out on the very next call.
bool SdlEvents::poll(Event& out) {
    if (!posted_.empty()) {
        out = std::move(posted_.front());
        posted_.erase(posted_.begin());
        return true;
    }
    SDL_Event e;
    // Events without an engine meaning are skipped here, so one call may consume several SDL
    // events.
    while (SDL_PollEvent(&e)) {
        if (translate(e, out)) return true;
    }
    return pointerOutside(out);
}

// The pointer's real place while it is outside the window, in page coordinates (beyond
// 0..799 / 0..599), as a motion whenever it changed; SDL's own last motion stays at the edge.
bool SdlEvents::pointerOutside(Event& out) {
    if (!leftWindow_) return false;
    SDL_Window* w = SDL_GetWindowFromID(leftWindow_);
    // The window may have been destroyed since the pointer left it, or be another than the
    // display's; its position would then mean nothing for the page.
    if (!w || w != display_->window()) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    int32_t x = 0, y = 0;
    // Desktop coordinates less the window's position give window coordinates: a pointer at 90, 60
    // with the window at 100, 50 becomes -10, 10, which is then scaled to the page.
    display_->windowToPage(gx - wx, gy - wy, x, y);
    if (x == outsideX_ && y == outsideY_) return false;
    outsideX_ = x;
    outsideY_ = y;
    out = Event{};
    out.type = EventType::MouseMove;
    out.x = x;
    out.y = y;
    return true;
}

// Fills out and returns true when the event means something to the engine. On false, out has still
// been reset, so its former contents are lost either way.
bool SdlEvents::translate(const SDL_Event& e, Event& out) {
    out = Event{};
    // The Alt watch sees every event before the switch, also those dropped below, because a later
    // close request asks it about Alt.
    alt_.see(e);
    switch (e.type) {
        case SDL_QUIT:
            // A signal or the session ending: the window is going away.
            out.type = EventType::Destroy;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    // A window manager's Alt+F4 arrives as this: Alt down when it was queued
                    // tells it apart.
                    out.type = EventType::CloseRequest;
                    out.value = alt_.atClose() ? ModAlt : 0;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = EventType::Activate;
                    out.value = 1;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = EventType::Activate;
                    out.value = 0;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                // A window the player sized, or the desktop maximised: the page drawn again to fit.
                case SDL_WINDOWEVENT_SIZE_CHANGED: out.type = EventType::Expose; return true;
                case SDL_WINDOWEVENT_MOVED: out.type = EventType::Moved; return true;
                case SDL_WINDOWEVENT_ENTER:
                    // Zero stops the sampling in pointerOutside; from here SDL's own motion events
                    // carry the pointer again.
                    leftWindow_ = 0;
                    out.type = EventType::MouseFocus;
                    out.value = 1;
                    return true;
                case SDL_WINDOWEVENT_LEAVE:
                    leftWindow_ = e.window.windowID;
                    // No real position equals this, so the first sample after leaving is always
                    // reported, even if the pointer left and came to rest at the same place as
                    // last time.
                    outsideX_ = outsideY_ = INT32_MIN;
                    out.type = EventType::MouseFocus;
                    out.value = 0;
                    return true;
                default: return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            // A key without an engine code is still reported, with key 0. The scancode names the
            // key's place on the board, so the player's keyboard layout does not change it.
            out.key = keyCodeFromScancode(e.key.keysym.scancode);
            const Uint16 m = e.key.keysym.mod;
            out.value =
                ((m & KMOD_SHIFT) ? ModShift : 0) | ((m & KMOD_CTRL) ? ModCtrl : 0) | ((m & KMOD_ALT) ? ModAlt : 0);
            // For key events the button field carries SDL's repeat flag: nonzero when the key is
            // held and repeating.
            out.button = e.key.repeat;
            return true;
        }
        case SDL_MOUSEMOTION:
            out.type = EventType::MouseMove;
            display_->windowToPage(e.motion.x, e.motion.y, out.x, out.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        // Press and release share one event type and differ in value, 1 or 0. Buttons are numbered
        // from 0 as left, right, middle, then the two extra ones; others are dropped.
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
            display_->windowToPage(e.button.x, e.button.y, out.x, out.y);
            return true;
        }
        case SDL_MOUSEWHEEL:
            out.type = EventType::Wheel;
            // A flipped wheel reports its turns with the opposite sign, so y = -1 flipped gives
            // 120, the same as y = 1 unflipped. A purely sideways turn has y = 0 and is dropped.
            out.value = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
            return out.value != 0;
        case SDL_DROPFILE:
            if (!e.drop.file) return false;
            out.type = EventType::Drop;
            out.text = e.drop.file;
            // SDL leaves the path to the receiver to free, so this comes after out.text has been
            // set from it.
            SDL_free(e.drop.file);
            return true;
        case SDL_TEXTINPUT:
            out.type = EventType::TextInput;
            out.text = e.text.text;
            return true;
        case SDL_TEXTEDITING:
            out.type = EventType::TextEditing;
            out.text = e.edit.text;
            // Editing events reuse two number fields: value is the start and button the length
            // that SDL gives within the composition.
            out.value = e.edit.start;
            out.button = e.edit.length;
            return true;
        case SDL_TEXTEDITING_EXT:
            out.type = EventType::TextEditing;
            out.text = e.editExt.text ? e.editExt.text : "";
            out.value = e.editExt.start;
            out.button = e.editExt.length;
            // Unlike the plain editing event, whose text lies inside the event itself, the
            // extended one points to allocated text that the receiver must free.
            SDL_free(e.editExt.text);
            return true;
        default: return translatePad(e, out);
    }
}

// Looks a pad up by SDL's instance id, which stays the same while the pad is connected, whereas
// its index may change. -1 means the pad is not open here, and callers drop the event.
int32_t SdlEvents::padIndex(SDL_JoystickID id) const {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].id == id) return int32_t(i);
    return -1;
}

// The engine's axis value: the stick's, unless the pad's direction buttons or hat push it.
bool SdlEvents::axisEvent(int32_t pad, int32_t axis, Event& out) {
    const Pad& p = pads_[size_t(pad)];
    int32_t v = p.stick[axis];
    const int32_t dir = axis == 0 ? p.dpadX : axis == 1 ? p.dpadY : 0;
    if (dir < 0) v = 0;
    if (dir > 0) v = 65535;
    out.type = EventType::JoyAxis;
    out.device = pad;
    out.button = axis;
    out.value = v;
    return true;
}

bool SdlEvents::translatePad(const SDL_Event& e, Event& out) {
    switch (e.type) {
        case SDL_JOYDEVICEADDED: {
            // A pad beyond the limit is not opened, so its later events find no index and are
            // dropped.
            if (pads_.size() >= size_t(kMaxControllers)) return false;
            Pad p;
            // In an added event, which is a device index, good for opening only; in the removed
            // event and the input events it is the instance id. Hence the id is read from the
            // opened joystick below.
            if (SDL_IsGameController(e.jdevice.which)) {
                p.controller = SDL_GameControllerOpen(e.jdevice.which);
                if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
            } else {
                p.joystick = SDL_JoystickOpen(e.jdevice.which);
            }
            if (!p.joystick) return false;
            p.id = SDL_JoystickInstanceID(p.joystick);
            if (padIndex(p.id) >= 0) {  // already open (SDL reports pads present at start twice)
                // Opening a device that is already open returns the same handle with its use count
                // raised, so this close gives back only the extra use and the first entry stays
                // valid.
                if (p.controller) SDL_GameControllerClose(p.controller);
                else SDL_JoystickClose(p.joystick);
                return false;
            }
            pads_.push_back(p);
            out.type = EventType::JoyDevice;
            out.device = int32_t(pads_.size()) - 1;
            out.value = 1;
            return true;
        }
        case SDL_JOYDEVICEREMOVED: {
            const int32_t i = padIndex(e.jdevice.which);
            if (i < 0) return false;
            Pad& p = pads_[size_t(i)];
            if (p.controller) SDL_GameControllerClose(p.controller);
            else SDL_JoystickClose(p.joystick);
            // Later pads move down one place: with pads 0, 1 and 2, removing 1 makes the last one
            // number 1. The event carries the number the pad had before. The handle is closed
            // first because p no longer refers to this pad after the erase.
            pads_.erase(pads_.begin() + i);
            out.type = EventType::JoyDevice;
            out.device = i;
            out.value = 0;
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int32_t i = padIndex(e.caxis.which);
            if (i < 0) return false;
            Pad& p = pads_[size_t(i)];
            // Shifts SDL's -32768..32767 to 0..65535, so a centred stick reads 32768, the value a
            // new Pad starts with.
            const int32_t v = int32_t(e.caxis.value) + 32768;
            int32_t axis = -1;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = 0; break;
                case SDL_CONTROLLER_AXIS_LEFTY: axis = 1; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = 2; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = 3; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                    // The triggers are buttons 7 and 8, as on a pad that reports them as buttons.
                    const int32_t t = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
                    const bool down = e.caxis.value > 16384;
                    // A trigger sends many axis events while it travels; only crossing the
                    // threshold makes a button event. A value of exactly 16384 still counts as
                    // released.
                    if (down == p.trigger[t]) return false;
                    p.trigger[t] = down;
                    out.type = EventType::JoyButton;
                    out.device = i;
                    out.button = 6 + t;
                    out.value = down;
                    return true;
                }
                default: return false;
            }
            // Stored even while a direction button overrides the axis, so that its release returns
            // to where the stick is now.
            p.stick[axis] = v;
            return axisEvent(i, axis, out);
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int32_t i = padIndex(e.cbutton.which);
            if (i < 0) return false;
            Pad& p = pads_[size_t(i)];
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                // Direction buttons are reported as movement of the left stick's axes, never as
                // buttons. The state is set first, as axisEvent reads it.
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: p.dpadX = down ? -1 : 0; return axisEvent(i, 0, out);
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: p.dpadX = down ? 1 : 0; return axisEvent(i, 0, out);
                case SDL_CONTROLLER_BUTTON_DPAD_UP: p.dpadY = down ? -1 : 0; return axisEvent(i, 1, out);
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: p.dpadY = down ? 1 : 0; return axisEvent(i, 1, out);
                default: break;
            }
            // Buttons numbered as on a classic pad: four face buttons, the shoulders, the two
            // triggers (above), select, start, the sticks' buttons, then the guide button.
            int32_t b = -1;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: b = 0; break;
                case SDL_CONTROLLER_BUTTON_B: b = 1; break;
                case SDL_CONTROLLER_BUTTON_X: b = 2; break;
                case SDL_CONTROLLER_BUTTON_Y: b = 3; break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: b = 4; break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: b = 5; break;
                case SDL_CONTROLLER_BUTTON_BACK: b = 8; break;
                case SDL_CONTROLLER_BUTTON_START: b = 9; break;
                case SDL_CONTROLLER_BUTTON_LEFTSTICK: b = 10; break;
                case SDL_CONTROLLER_BUTTON_RIGHTSTICK: b = 11; break;
                case SDL_CONTROLLER_BUTTON_GUIDE: b = 12; break;
                default: return false;
            }
            out.type = EventType::JoyButton;
            out.device = i;
            out.button = b;
            out.value = down;
            return true;
        }
        case SDL_JOYAXISMOTION: {
            const int32_t i = padIndex(e.jaxis.which);
            // SDL sends raw joystick events for mapped pads too; those are ignored, or each input
            // would be reported twice. The axis limit matches the four entries of stick.
            if (i < 0 || pads_[size_t(i)].controller || e.jaxis.axis > 3) return false;
            pads_[size_t(i)].stick[e.jaxis.axis] = int32_t(e.jaxis.value) + 32768;
            return axisEvent(i, e.jaxis.axis, out);
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int32_t i = padIndex(e.jbutton.which);
            if (i < 0 || pads_[size_t(i)].controller || e.jbutton.button > 15) return false;
            out.type = EventType::JoyButton;
            out.device = i;
            out.button = e.jbutton.button;
            out.value = e.type == SDL_JOYBUTTONDOWN;
            return true;
        }
        case SDL_JOYHATMOTION: {
            const int32_t i = padIndex(e.jhat.which);
            if (i < 0 || pads_[size_t(i)].controller || e.jhat.hat != 0) return false;
            Pad& p = pads_[size_t(i)];
            // The hat value is a set of bits, so left and up may be set together. Each hat event
            // gives the full state, and a direction no longer held goes back to 0.
            const int32_t x = (e.jhat.value & SDL_HAT_LEFT) ? -1 : (e.jhat.value & SDL_HAT_RIGHT) ? 1 : 0;
            const int32_t y = (e.jhat.value & SDL_HAT_UP) ? -1 : (e.jhat.value & SDL_HAT_DOWN) ? 1 : 0;
            // A diagonal move changes both axes: X is reported now, Y right after it.
            const bool xChanged = x != p.dpadX, yChanged = y != p.dpadY;
            p.dpadX = x;
            p.dpadY = y;
            // From centre to up-left, the Y event with value 0 is queued and the X event with
            // value 0 is returned. Both directions are already stored, so each event is built from
            // the new state.
            if (xChanged && yChanged) {
                Event ey;
                axisEvent(i, 1, ey);
                posted_.push_back(ey);
            }
            if (xChanged) return axisEvent(i, 0, out);
            if (yChanged) return axisEvent(i, 1, out);
            return false;
        }
        default: return false;
    }
}

}  // namespace host
