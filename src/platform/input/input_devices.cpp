#include "platform/input/input_devices.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/host.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"

namespace {
constexpr int32_t kPointerMin = -32768, kPointerMax = 32767;

// One buffered controller event, read at the next poll.
struct PadEvent {
    bool axis;
    uint8_t index;
    uint16_t value;
};

constexpr size_t kEventBuffer = 256;  // like a device buffer: later events of a frame are dropped

struct Pad {
    bool present = false;
    std::array<uint16_t, 4> axis{32768, 32768, 32768, 32768};
    uint16_t buttons = 0;
    std::vector<PadEvent> events;
};

// Each controller's axes start at the host's thresholds (INPsetJoyThresholds changes them).
constexpr uint16_t kLow = uint16_t(host::kStickLow), kHigh = uint16_t(host::kStickHigh);
struct Thresholds {
    std::array<uint16_t, 4> low{kLow, kLow, kLow, kLow};
    std::array<uint16_t, 4> high{kHigh, kHigh, kHigh, kHigh};
};

struct Devices {
    bool created = false;
    bool background = false;  // released by the window's deactivation: the devices give nothing
    std::array<uint8_t, 256> keyHeld{}, keyDown{}, keyUp{};
    std::array<uint8_t, host::kKeyCodeCount> asyncPressed{};
    uint32_t buttonsHeld = 0, buttonsDown = 0, buttonsUp = 0, buttonsAccumulator = 0;
    int32_t x = 400, y = 300;
    bool inside = true;
    int32_t reportedX = 400, reportedY = 300;
    host::Rect clip{};
    bool clipOn = false;
    std::array<Pad, kMaxJoysticks> pads{};
    int32_t padCount = 0;
    // The controller list was made again since the last poll: the poll clears their codes and
    // reads them again from the controllers now attached, so a controller that went (or moved
    // to another number) gives the release of what it held.
    bool padsRebuilt = false;
};

Devices gDev;
std::array<Thresholds, kMaxJoysticks> gThresholds{};

// Offsets of the negative direction of axes X, Y, Z, R from a controller's first code.
constexpr int32_t kAxisCode[4] = {0, 2, 6, 4};

void edge(int32_t code) {
    auto& k = gPlatform.input.keys;
    const size_t c = size_t(code);
    if (k.held[c] && !k.prevHeld[c]) k.down[c] = 0x80;
    if (!k.held[c] && k.prevHeld[c]) k.up[c] = 0x80;
}

void clearControllerCodes() {
    auto& k = gPlatform.input.keys;
    for (int32_t c = host::kKeyJoy1; c < host::kKeyCodeCount; ++c)
        k.held[size_t(c)] = k.down[size_t(c)] = k.up[size_t(c)] = 0;
}

void releaseAll() {
    gDev.keyHeld.fill(0);
    gDev.buttonsHeld = 0;
    for (Pad& p : gDev.pads) {
        p.axis = {32768, 32768, 32768, 32768};
        p.buttons = 0;
        p.events.clear();
    }
}

void pollController(int32_t index) {
    const Pad& p = gDev.pads[size_t(index)];
    const int32_t base = index == 0 ? host::kKeyJoy1 : host::kKeyJoy2;
    auto& k = gPlatform.input.keys;
    const Thresholds& t = gThresholds[size_t(index)];
    if (p.present && !gDev.background) {
        for (int32_t a = 0; a < 4; ++a) {
            const size_t neg = size_t(base + kAxisCode[a]);
            if (p.axis[size_t(a)] < t.low[size_t(a)]) k.held[neg] = 0x80;
            if (p.axis[size_t(a)] > t.high[size_t(a)]) k.held[neg + 1] = 0x80;
        }
        for (int32_t b = 0; b < 16; ++b)
            if (p.buttons & (1u << b)) k.held[size_t(base + 0x10 + b)] = 0x80;
        // The buffered events keep presses shorter than a frame.
        for (const PadEvent& e : p.events) {
            if (e.axis) {
                const size_t neg = size_t(base + kAxisCode[e.index]);
                if (e.value < t.low[e.index]) {
                    if (!k.prevHeld[neg]) k.down[neg] = 0x80;
                } else if (e.value > t.high[e.index]) {
                    if (!k.prevHeld[neg + 1]) k.down[neg + 1] = 0x80;
                } else {
                    if (k.prevHeld[neg]) k.up[neg] = 0x80;
                    if (k.prevHeld[neg + 1]) k.up[neg + 1] = 0x80;
                }
            } else {
                const size_t c = size_t(base + 0x10 + e.index);
                if (e.value) k.down[c] = 0x80;
                else k.up[c] = 0x80;
            }
        }
    }
    for (int32_t c = base; c < base + 0x20; ++c) edge(c);
}

}  // namespace

void INPforgetDevices() {
    gDev = Devices{};
    gThresholds = {};
}

int32_t INPinit() {
    gDev.created = true;
    INPresetRepeat();  // keyboard creation restarts the repeats
    gPlatform.input.keys.held.fill(0);
    INPclearFrame();
    INPflushAsyncKeys();
    return 1;
}

int32_t INPreinit() {
    // The devices are the desktop's own and survive a display switch; only the frame's view
    // of them starts again.
    INPresetRepeat();
    gPlatform.input.keys.held.fill(0);
    INPclearFrame();
    return 1;
}

int32_t INPshutdown() {
    gDev.created = false;
    releaseAll();
    return 1;
}

int32_t INPacquire(int32_t on) {
    gDev.background = on == 0;
    // Nothing stays held while the window is away: the keys released elsewhere never reach it.
    if (gDev.background) releaseAll();
    return 1;
}

void INPhandleEvent(const host::Event& e) {
    using host::EventType;
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp: {
            if (e.key <= 0 || e.key > 0xFF || gDev.background) return;
            const size_t c = size_t(e.key);
            if (e.type == EventType::KeyDown) {
                if (e.button) return;  // the keyboard's own repeat: the key is already down
                gDev.keyHeld[c] = 0x80;
                gDev.keyDown[c] = 0x80;
                gDev.asyncPressed[c] = 1;
            } else {
                gDev.keyHeld[c] = 0;
                gDev.keyUp[c] = 0x80;
            }
            return;
        }
        case EventType::MouseMove:
            INPdevicePointerMoved(e.x, e.y);
            gDev.inside = true;
            return;
        case EventType::MouseFocus: gDev.inside = e.value != 0; return;
        case EventType::MouseButton: {
            if (e.button < 0 || e.button > 4) return;
            const uint32_t bit = 1u << e.button;
            if (gDev.background) return;
            if (e.value) {
                gDev.buttonsHeld |= bit;
                gDev.buttonsDown |= bit;
                gDev.asyncPressed[size_t(host::kKeyMouse1 + e.button)] = 1;
            } else {
                gDev.buttonsHeld &= ~bit;
                gDev.buttonsUp |= bit;
            }
            return;
        }
        case EventType::JoyDevice: {
            if (e.value) {
                if (gDev.padCount >= kMaxJoysticks) return;
                gDev.pads[size_t(gDev.padCount++)] = Pad{true, {32768, 32768, 32768, 32768}, 0, {}};
            } else {
                if (e.device < 0 || e.device >= gDev.padCount) return;
                for (int32_t i = e.device; i + 1 < gDev.padCount; ++i)
                    gDev.pads[size_t(i)] = std::move(gDev.pads[size_t(i) + 1]);
                gDev.pads[size_t(--gDev.padCount)] = Pad{};
            }
            // The controller list is made again; the controllers still attached are read
            // afresh, so what they hold stays held.
            gDev.padsRebuilt = true;
            return;
        }
        case EventType::JoyAxis:
        case EventType::JoyButton: {
            if (e.device < 0 || e.device >= kMaxJoysticks || gDev.background) return;
            Pad& p = gDev.pads[size_t(e.device)];
            if (!p.present) {
                // A backend that reports no plugging: the first event makes the controller known.
                if (e.device != gDev.padCount) return;
                p = Pad{true, {32768, 32768, 32768, 32768}, 0, {}};
                ++gDev.padCount;
            }
            PadEvent pe{};
            if (e.type == EventType::JoyAxis) {
                if (e.button < 0 || e.button > 3) return;
                pe = {true, uint8_t(e.button), uint16_t(std::clamp(e.value, 0, 65535))};
                p.axis[size_t(e.button)] = pe.value;
            } else {
                if (e.button < 0 || e.button > 15) return;
                pe = {false, uint8_t(e.button), uint16_t(e.value ? 1 : 0)};
                if (e.value) p.buttons = uint16_t(p.buttons | (1u << e.button));
                else p.buttons = uint16_t(p.buttons & ~(1u << e.button));
            }
            if (p.events.size() < kEventBuffer) p.events.push_back(pe);
            return;
        }
        default: return;
    }
}

void INPpollDevices() {
    auto& k = gPlatform.input.keys;
    // 1. Keyboard: the state now, and the edges of every event since the last poll, so a key
    // pressed and let go since the last poll shows both edges in this frame.
    if (!gDev.background) {
        for (size_t c = 1; c < 256; ++c) {
            k.held[c] = gDev.keyHeld[c];
            k.down[c] |= gDev.keyDown[c];
            k.up[c] |= gDev.keyUp[c];
        }
    }
    gDev.keyDown.fill(0);
    gDev.keyUp.fill(0);

    // 2. Pointer. In full screen the screen is the page: over the bars around the scaled
    // page the pointer is at the page's nearest edge, as it could never leave a full-screen
    // page; and it is held inside the clip rectangle when one is set.
    gDev.reportedX = gDev.x;
    gDev.reportedY = gDev.y;
    if (gPlatform.fullScreen) {
        gDev.reportedX = std::clamp(gDev.x, 0, gPlatform.screenWidth - 1);
        gDev.reportedY = std::clamp(gDev.y, 0, gPlatform.screenHeight - 1);
        if (gDev.clipOn && gDev.clip.width() > 0 && gDev.clip.height() > 0) {
            gDev.reportedX = std::clamp(gDev.reportedX, gDev.clip.left, gDev.clip.right - 1);
            gDev.reportedY = std::clamp(gDev.reportedY, gDev.clip.top, gDev.clip.bottom - 1);
        }
    }

    // 3. Wheel, from the window's accumulator.
    if (gPlatform.wheelDelta < 0) k.held[host::kKeyWheelDown] = 0x80;
    if (gPlatform.wheelDelta > 0) k.held[host::kKeyWheelUp] = 0x80;
    gPlatform.wheelDelta = 0;
    for (int32_t c = host::kKeyWheel4Neg; c <= host::kKeyWheelDown; ++c) edge(c);

    // 4. Mouse buttons: held now, and, as the keys, the edges of every press and release since
    // the last poll, so a click between two frames shows both edges in this frame.
    if (!gDev.background) gDev.buttonsAccumulator |= gDev.buttonsHeld;
    for (int32_t b = 0; b < 5; ++b) {
        const size_t c = size_t(host::kKeyMouse1 + b);
        if (gDev.buttonsAccumulator & (1u << b)) k.held[c] = 0x80;
        if (gDev.background) continue;
        if (gDev.buttonsDown & (1u << b)) k.down[c] = 0x80;
        if (gDev.buttonsUp & (1u << b)) k.up[c] = 0x80;
    }
    gDev.buttonsDown = gDev.buttonsUp = 0;
    for (int32_t c = host::kKeyMouse1; c < host::kKeyMouse1 + 0x10; ++c) edge(c);

    // 5. Controllers 1 and 2; further controllers have no key codes.
    if (gDev.padsRebuilt) clearControllerCodes();
    gDev.padsRebuilt = false;
    for (int32_t i = 0; i < 2; ++i) pollController(i);
    for (Pad& p : gDev.pads) p.events.clear();

    // 6. Code 0 is never set.
    k.held[0] = k.down[0] = k.up[0] = 0;
}

void INPclearMouseAccumulator() { gDev.buttonsAccumulator = 0; }

void INPgetCursor(PointerRecord& r) {
    r.buttons = int32_t(gDev.buttonsAccumulator);
    r.clientX = gDev.reportedX;
    r.clientY = gDev.reportedY;
    r.screenX = r.clientX;
    r.screenY = r.clientY;
    if (!gPlatform.fullScreen && host::installed()) {
        int32_t wx, wy, l, t, rr, b;
        host::display().windowPosition(wx, wy);
        host::display().frameBorders(l, t, rr, b);
        r.screenX += wx + l;
        r.screenY += wy + t;
    }
}

int32_t INPasyncKeyState(int32_t code) {
    if (code <= 0 || code >= host::kKeyCodeCount) return 0;
    int32_t down = 0;
    if (code < 0x100) down = gDev.keyHeld[size_t(code)] != 0;
    else if (code >= host::kKeyMouse1 && code < host::kKeyMouse1 + 5)
        down = (gDev.buttonsHeld >> (code - host::kKeyMouse1)) & 1;
    if (gDev.background) down = 0;
    const int32_t since = gDev.asyncPressed[size_t(code)];
    gDev.asyncPressed[size_t(code)] = 0;
    return (down ? 0x8000 : 0) | (since ? 1 : 0);
}

void INPflushAsyncKeys() { gDev.asyncPressed.fill(0); }

int32_t INPaltHeld() {
    constexpr size_t kLAlt = 0x38, kRAlt = 0xB8;
    return !gDev.background && (gDev.keyHeld[kLAlt] || gDev.keyHeld[kRAlt]) ? 1 : 0;
}

int32_t INPpointerInside() { return (gDev.inside || gPlatform.fullScreen) ? 1 : 0; }

void INPsetMouseClip(const host::Rect* rect, int32_t enable) {
    if (rect) gDev.clip = *rect;
    gDev.clipOn = enable != 0 && rect != nullptr;
}

void INPdevicePointerMoved(int32_t x, int32_t y) {
    // A window message carries 16-bit signed positions; held to that, every sum made with
    // them later (the window's place, a clip) stays far inside 32 bits.
    gDev.x = std::clamp(x, kPointerMin, kPointerMax);
    gDev.y = std::clamp(y, kPointerMin, kPointerMax);
}

void INPsetJoyThresholds(int32_t controller, int32_t axis, uint16_t low, uint16_t high) {
    if (controller < 0 || controller >= kMaxJoysticks || axis < 0 || axis > 3) return;
    gThresholds[size_t(controller)].low[size_t(axis)] = low;
    gThresholds[size_t(controller)].high[size_t(axis)] = high;
}
