#include "platform/input/input_frame.h"

#include <algorithm>

#include "platform/input/cursor.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/input/key_map.h"
#include "platform/shared_state.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"


namespace {

constexpr int32_t kFastFirst = 41, kFastNext = 6;
constexpr int32_t kSlowFirst = 62, kSlowNext = 20;
constexpr int32_t kPulseFirst = 41, kPulseNext = 6;


// One repeat: a pulse at each change of the held mask, then after `first` frames and
// every `next` frames while the mask stays.
uint32_t repeat(uint32_t held, uint32_t& seen, int32_t& c1, int32_t& c2, int32_t first, int32_t next) {
    --c1;
    if (held != seen) {
        seen = held;
        c1 = first;
        return held;
    }
    if (c1 > 0) return 0;
    ++c1;  // stays run down
    if (--c2 > 0) return 0;
    c2 = next;
    return held;
}

uint32_t mousePulse(uint32_t down) {
    InputState& s = gPlatform.input;
    if (--s.pulseCount1 > 0) return 0;
    ++s.pulseCount1;
    if (--s.pulseCount2 > 0) return 0;
    s.pulseCount2 = kPulseNext;
    return down;
}

void filter(KeyStatusWords& w) {
    auto any = [&](uint32_t m) { return ((w.pressed | w.released | w.held | w.fastRepeat | w.slowRepeat) & m) != 0; };
    auto drop = [&](uint32_t m) {
        w.pressed &= ~m;
        w.released &= ~m;
        w.held &= ~m;
        w.fastRepeat &= ~m;
        w.slowRepeat &= ~m;
    };
    // Directions and the page keys outrank the fast-pointer and skip buttons, and deciding
    // outranks cancelling.
    if (any(0xC000202C)) drop(0xC000);
    if (any(0xC010)) drop(0x20);
}

void movePointerByKeys() {
    InputState& s = gPlatform.input;
    const auto& held = s.keys.held;
    int32_t step = 12;
    if ((s.words.held & 0x4000) || held[host::kKeyLeftShift] || held[host::kKeyRightShift] || held[host::kKeyQ])
        step = 4;
    if ((s.words.held & 0x8000) || held[host::kKeyLeftCtrl] || held[host::kKeyRightCtrl] || held[host::kKeyW])
        step = 36;
    int32_t x = s.mouseX, y = s.mouseY;
    const uint32_t f = s.words.fastRepeat;
    // Held inside the desktop; in full screen the page is the desktop.
    int32_t right = gPlatform.screenWidth, bottom = gPlatform.screenHeight;
    if (!gPlatform.fullScreen && gPlatform.desktopWidth > 0 && gPlatform.desktopHeight > 0)
        right = gPlatform.desktopWidth, bottom = gPlatform.desktopHeight;
    if (f & 0x1) x -= std::min(step, x);
    if (f & 0x4) y -= std::min(step, y);
    if ((f & 0x2) && x < right - 1) x = std::min(x + step, right - 1);
    if ((f & 0x8) && y < bottom - 1) y = std::min(y + step, bottom - 1);
    if (x != s.mouseX || y != s.mouseY) {
        s.mouseX = x;
        s.mouseY = y;
        INPsetCursorPos(x, y);
    }
}

}  // namespace

void INPclearFrame() {
    auto& k = gPlatform.input.keys;
    k.prevHeld = k.held;
    k.held.fill(0);
    k.down.fill(0);
    k.up.fill(0);
    INPclearMouseAccumulator();
}

int32_t INPmouseX() { return gPlatform.input.mouseX; }
int32_t INPmouseY() { return gPlatform.input.mouseY; }
bool INPkeyHeld(int32_t code) {
    return code >= 0 && code < host::kKeyCodeCount && gPlatform.input.keys.held[std::size_t(code)] != 0;
}
bool INPkeyPressed(int32_t code) {
    return code >= 0 && code < host::kKeyCodeCount && gPlatform.input.keys.down[std::size_t(code)] != 0;
}

void INPresetRepeat() {
    InputState& s = gPlatform.input;
    s.fastCount1 = kFastFirst;
    s.fastCount2 = kFastNext;
    s.slowCount1 = kSlowFirst;
    s.slowCount2 = kSlowNext;
    s.pulseCount1 = kPulseFirst;
    s.pulseCount2 = kPulseNext;
    s.fastSeen = s.slowSeen = 0;
}

void INPresetKeySts(int32_t groups) {
    InputState& s = gPlatform.input;
    if (groups & 1) {
        s.words = {};
        s.mouse = {};
    }
    if (groups & 2) s.raw = {};
    if (groups & 4) {
        s.prevWords = {};
        s.prevMouse = {};
    }
    if (groups & 8) s.prevRaw = {};
}

int32_t INPpointerInGameArea() {
    const InputState& s = gPlatform.input;
    return INPpointerInside() && s.mouseX >= 0 && s.mouseX < gPlatform.screenWidth && s.mouseY >= 0 &&
           s.mouseY < gPlatform.screenHeight;
}

void INPupdateFrame() {
    InputState& s = gPlatform.input;
    ++s.frame;
    s.prevWords = s.words;
    s.prevMouse = s.mouse;
    s.prevRaw = s.raw;

    // The devices.
    INPclearFrame();
    INPpollDevices();
    INPgetCursor(s.cursor);

    // Buttons.
    KeyStatusWords w;
    w.pressed = INPpressedMask();
    w.released = INPreleasedMask();
    w.held = INPheldMask() | w.pressed;

    // Mouse buttons.
    MouseButtonWords m;
    for (int32_t b = 0; b < 5; ++b) {
        const size_t c = size_t(host::kKeyMouse1 + b);
        if (s.keys.down[c]) m.pressed |= 1u << b;
        if (s.keys.up[c]) m.released |= 1u << b;
        if (s.keys.down[c] || s.keys.held[c]) m.down |= 1u << b;
    }

    // Repeats.
    w.fastRepeat = repeat(w.held, s.fastSeen, s.fastCount1, s.fastCount2, kFastFirst, kFastNext);
    w.slowRepeat = repeat(w.held, s.slowSeen, s.slowCount1, s.slowCount2, kSlowFirst, kSlowNext);
    m.pulse = mousePulse(m.down);

    // The unfiltered copies, then the filters.
    s.raw = w;
    filter(w);
    s.words = w;
    s.mouse = m;

    // The pointer in game coordinates, first, so that the asynchronous query below judges
    // this frame's position.
    s.mouseX = s.cursor.clientX;
    s.mouseY = s.cursor.clientY;

    // The skip and auto keys; the no-wait bit lasts while a key of an enabled mask is down.
    const uint32_t a = INPasyncButtonMask(0xFFFFFFFFu, 0x8001);
    INPskipAutoKeys(a);
    if (gScriptModeFlags & kModeRunning) {
        const MsgKeyMasks& k = gMsgKeyMasks;
        uint32_t enabled = 0;
        if (k.status & 0x4) enabled |= k.mask[4] | k.mask[5] | k.mask[6];
        if (k.status & 0x40) enabled |= k.mask[8];
        if (k.status & 0x8) enabled |= k.mask[7];
        if (k.status & 0x80) enabled |= k.mask[9];
        if ((a & enabled) == 0) SYSsetModeFlags(kModeRunning, ModeOp::Clear, ModeBy::Direct);
    }

    if (s.keyMouse != 0) movePointerByKeys();

    // Off the game area the game sees nothing at all.
    if (!INPpointerInGameArea()) INPresetKeySts(3);

    // An animated cursor file moves on with the frames.
    INPupdateCursor(0);
}
