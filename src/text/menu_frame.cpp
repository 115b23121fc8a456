// The button menus' frame: the menu mode and pointer moves, the menu input frame, then per
// menu its requests, the item pass (pointer test, hover, bindings) and the display pass.
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/graphics_commands.h"
#include "graphics/paste.h"
#include "platform/input/cursor.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "sound/sound_manager.h"
#include "text/button_menu.h"
#include "text/text_services.h"
#include "text/text_state.h"


namespace {

constexpr uint32_t kMenuModeBit = 0x80000000u;

// Which steps of the item pass each kind takes part in.
struct KindSteps {
    int32_t lo, hi;
    bool test, hover, display;
};
// A kind outside these ranges gets no pointer test, hover or display, but its bindings still run.
// Kind 99 has hover false, yet runMenu calls hover for it by number.
constexpr KindSteps kKinds[] = {
    {2, 3, true, true, true},      {99, 99, true, false, true},    {101, 104, true, true, true},
    {201, 203, true, true, true},  {204, 204, true, false, false}, {301, 302, true, false, false},
    {401, 401, true, true, false}, {501, 502, true, true, true},
};
const KindSteps* kindOf(int32_t kind) {
    for (const KindSteps& k : kKinds)
        if (kind >= k.lo && kind <= k.hi) return &k;
    return nullptr;
}

int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One step of the running pointer move; true when it finished in this frame.
bool stepMove(PointerMove& m, int32_t kind, std::array<int32_t, 2>& p) {
    const int64_t s[2] = {m.startX, m.startY}, t[2] = {m.targetX, m.targetY};
    const int64_t L = m.length;
    // Here length is the distance covered per frame. From (0,0) to (30,40) with length 10, D is 50
    // and step 1 gives (6,8); at step 5 ln reaches 50 and the move ends.
    if (kind == 16) {
        const double dx = double(t[0] - s[0]), dy = double(t[1] - s[1]);
        const int64_t D = int64_t(std::sqrt(dx * dx + dy * dy));
        m.step = clamp32(int64_t(m.step) + 1);
        const int64_t ln = L * m.step;
        // A move over no distance is there at once.
        if (D == 0 || D <= ln) return true;
        for (int a = 0; a < 2; ++a) p[size_t(a)] = clamp32((t[a] * ln + s[a] * (D - ln)) / D);
        return false;
    }
    // For the other kinds length is a number of frames. From 0 to 100 with length 4, kind 1 gives
    // 25, 50, 75 and 100, and the fifth call returns true. With step at 0, a length of 0 ends here
    // before the division.
    if (m.step >= L) return true;
    const int64_t n = ++m.step;
    for (int a = 0; a < 2; ++a) {
        int64_t v;
        if (kind == 1) {
            v = (t[a] * n + s[a] * (L - n)) / L;
        } else if (kind == 2) {
            const int64_t q = SYSsin16(int32_t((n * 16384) / L));
            v = (t[a] * q + s[a] * (65536 - q)) / 65536;
        } else {
            // The two weights add up to 131072: c of 65536 gives the start, 0 the midpoint and
            // -65536 the target.
            const int64_t c = SYScos16(int32_t((n * 32768) / L));
            v = (t[a] * (65536 - c) + s[a] * (65536 + c)) / 131072;
        }
        p[size_t(a)] = clamp32(v);
    }
    return false;
}

// With the mode on, the menus' own pointer drives the mouse; with it off, the menus follow the
// mouse. Relative hits are later measured from the position stored here.
void menuModeAndPointer() {
    if (!gText.menus.mode) {
        gPlatform.input.keyMouse = int32_t(uint32_t(gPlatform.input.keyMouse) & ~kMenuModeBit);
        gText.menus.mouse = {gPlatform.input.mouseX, gPlatform.input.mouseY};
        return;
    }
    gPlatform.input.keyMouse = int32_t(uint32_t(gPlatform.input.keyMouse) | kMenuModeBit);
    PointerMove& m = gText.menus.pointerMove;
    const uint32_t k = m.kind & 0xFFFF;
    std::array<int32_t, 2> p = gText.menus.pointer;
    // The low half of kind is the move asked for, the high half the one that has finished, and
    // equal halves leave nothing to run. When kind 2 ends, 0x00000002 becomes 0x00020002.
    const bool running = k != 0 && k != (m.kind >> 16) && (k == 1 || k == 2 || k == 4 || k == 16);
    if (running) {
        if (stepMove(m, int32_t(k), p)) {
            p = {m.targetX, m.targetY};
            m.kind |= k << 16;
        }
        gText.menus.pointer = p;
    }
    // Runs even without a move, so a mouse shifted in menu mode is put back on the pointer.
    if (p[0] != gPlatform.input.mouseX || p[1] != gPlatform.input.mouseY) {
        gPlatform.input.mouseX = p[0], gPlatform.input.mouseY = p[1];
        INPsetMousePos(p[0], p[1]);
    }
    gText.menus.mouse = {gPlatform.input.mouseX, gPlatform.input.mouseY};
}

void fillInputFrame() {
    if (!gText.menus.inputBlock) {
        MNUrefreshInputFrame();
        return;
    }
    gText.menus.input = MenuInputFrame{};
    MNUkeyPulseStep();
}

CharRec* charOf(int32_t n) { return n > 0 ? SCRcharAt(n) : nullptr; }

void setShown(CharRec& c, int32_t v) {
    if (c.shown != v) c.changed = 1;
    c.shown = v;
}

// The owner and every item's character, with the mark that says it was suspended.
template <class F>
void forSuspendable(ButtonMenu& m, F&& f) {
    // The owner's mark goes into the menu's state. It is set as kBsSuspended but tested as
    // kBmSuspended, so the two must share a bit.
    if (CharRec* c = charOf(m.owner)) f(*c, m.state);
    for (ButtonMenuItem& it : m.items)
        if (CharRec* c = charOf(it.character)) f(*c, it.state);
}

// Suspend is served before resume, so a menu asked for both in one frame ends up resumed.
void requests(ButtonMenu& m) {
    if (m.flags & kBmJump) {
        const uint32_t k = (m.state & kBmJumpSlotMask) >> 16;
        if (k < 8) {
            if (m.jumpModules[k][0] && m.jumpLabels[k][0]) {
                // The slot's text is terminated by its copy; keep it so for records from scripts.
                m.jumpModules[k][31] = 0, m.jumpLabels[k][63] = 0;
                SCRstartCharExt(m.owner, m.jumpModules[k], m.jumpLabels[k], false);
            }
            m.flags &= ~kBmJump;
            m.state &= ~kBmJumpSlotMask;
        }
    }
    if (m.flags & kBmSuspend) {
        if (!(m.state & kBmSuspended))
            forSuspendable(m, [](CharRec& c, uint32_t& mark) {
                // A character used by two items is pushed twice, first its value and then -1.
                // Resume pops twice, so with room for both the real value comes back last.
                if (c.visDepth >= 0 && c.visDepth < 3) c.visStack[c.visDepth++] = c.shown;
                setShown(c, -1);
                mark |= kBsSuspended;
            });
        m.flags &= ~kBmSuspend;
    }
    // If a character was given another shown value meanwhile, that value replaces the saved one
    // and the character returns to -1. With 1 saved and 0 set since, resume restores 0.
    if (m.state & kBmSuspended)
        forSuspendable(m, [](CharRec& c, uint32_t&) {
            if (c.shown == -1) return;
            if (c.visDepth > 0 && c.visDepth <= 3) c.visStack[c.visDepth - 1] = c.shown;
            setShown(c, -1);
        });
    if (m.flags & kBmResume) {
        forSuspendable(m, [](CharRec& c, uint32_t& mark) {
            if (!(mark & kBsSuspended)) return;
            if (c.visDepth > 0 && c.visDepth <= 3) setShown(c, c.visStack[--c.visDepth]);
            mark &= ~kBsSuspended;
        });
        m.flags &= ~kBmResume;
    }
}

constexpr uint32_t kFrameCleared =
    kBsDecided | kBsCancelled | kBsValueStepped | 0x100 | 0x200 | 0x01000000 | 0x02000000 | kBsHovered;

// prev takes the states before they are cleared, so hover can tell a pointer that has just arrived
// from one already there. A hitValue of 0 and pointer values of -1 mean no hit until pointerTest
// fills them in.
void frameStart(ButtonMenu& m, std::array<uint32_t, kButtonItems>& prev) {
    for (int32_t i = 0; i < kButtonItems; ++i) {
        ButtonMenuItem& it = m.items[size_t(i)];
        prev[size_t(i)] = it.state | (MNUlinked(m, it, kBiHoverPartner).state & kBsHovered);
        it.state &= ~kFrameCleared;
        std::copy(it.pointer, it.pointer + 3, it.previous);
        it.previous[3] = it.hitValue;
        it.hitValue = 0;
        std::fill(it.pointer, it.pointer + 3, -1);
    }
}

// Gives 0 for a miss, else a value of at most 24 bits. With a hit surface, the character's record
// is switched to that surface for the test and then put back whole.
uint32_t hitValueOf(ButtonMenuItem& it, CharRec& c) {
    if (it.hitSurface <= 0) return CHRhitTest(it.character) & 0xFFFFFF;
    const CharRec saved = c;
    c.sourceSurface = it.hitSurface;
    const bool alt = it.kind == 501 || (it.kind == 502 && it.values[0] == 1);
    DXGLselectCell(it.character, alt ? it.hitCell + 1 : it.hitCell, -1);
    c.colourKey = 0;
    const uint32_t v = CHRhitTest(it.character) & 0xFFFFFF;
    c = saved;
    return v;
}

void pointerTest(ButtonMenuItem& it, CharRec& c, bool& testing) {
    it.hitValue = int32_t(hitValueOf(it, c));
    // This value lies above the 24 bits of a real hit, is still positive for hover and reads as 0
    // in all three bytes.
    if (it.hitValue == 0 && (it.flags & kBiMissIsHit)) it.hitValue = 0x7F000000;
    if (it.hitValue == 0) return;
    const uint32_t hv = uint32_t(it.hitValue);
    if (it.flags & kBiHitRelative) {
        it.pointer[0] = clamp32(int64_t(double(gText.menus.mouse[0]) - double(c.x) * double(c.ratio)));
        it.pointer[1] = clamp32(int64_t(double(gText.menus.mouse[1]) - double(c.y) * double(c.ratio)));
    } else {
        // With all three flags set, 0x030201 gives 1, 2 and 3; a place without its flag stays -1.
        if (it.flags & kBiHitByte0) it.pointer[0] = int32_t(hv & 0xFF);
        if (it.flags & kBiHitByte1) it.pointer[1] = int32_t((hv >> 8) & 0xFF);
        if (it.flags & kBiHitByte2) it.pointer[2] = int32_t((hv >> 16) & 0xFF);
    }
    // A hit here ends the pointer test for the items after it, so lower indexes have priority.
    if (it.flags & kBiStopTest) testing = false;
}

bool displayed(uint32_t menuFlags) { return (menuFlags & (kBmDisplayOn | kBmDisplayOff)) == kBmDisplayOn; }

void hover(ButtonMenu& m, ButtonMenuItem& it, uint32_t prevState) {
    // The source is read as it stands now: an item later in the list is not tested yet and still
    // has hitValue 0.
    ButtonMenuItem& src = MNUlinked(m, it, kBiHoverSource);
    ButtonMenuItem& partner = MNUlinked(m, it, kBiHoverPartner);
    const bool hit = src.hitValue > 0;
    if (hit) it.state |= kBsHovered, partner.state |= kBsHovered;
    if (it.kind == 99) {
        // Takes over the data of a hovered item, the last match if there are several. Hover bits
        // are set as the pass goes along, so this item belongs after those it should mirror.
        for (ButtonMenuItem& j : m.items) {
            if (&j == &it || j.kind == 99 || (j.flags & kBiHoverSource) || !(j.state & kBsHovered)) continue;
            it.group = j.group, it.xOrder = j.xOrder, it.yOrder = j.yOrder, it.zOrder = j.zOrder;
            std::copy(j.values, j.values + 4, it.values);
            std::copy(j.pointer, j.pointer + 3, it.pointer);
            it.hitValue = j.hitValue;
        }
    } else if (hit && !(prevState & kBsHovered) && (it.flags & kBiHoverSound)) {
        SNDplayLoadedPcm("SEcmove", 31, -1, -1, 100, 100);
    }
    if (!displayed(m.flags) || (it.flags & (kBiLookOn | kBiLookOff)) != kBiLookOn) return;
    const uint32_t look = (src.flags & kBiLook3) ? 3 : (src.flags & kBiLook2) ? 2 : 1;
    it.state |= look << 24;
}

bool mouseButtonHeld() {
    for (int32_t k = host::kKeyMouse1; k <= host::kKeyMouse1 + 4; ++k)
        if (INPkeyHeld(k)) return true;
    return false;
}

// Slot k answers to bit k of the input words; condition holds the words that count, the gates and
// up to two action codes. With 0x01010005 in slot 2, action 5 needs bit 2 of pressed and a hovered
// item.
void bindings(int32_t menu, int32_t i, ButtonMenuItem& it, uint32_t& menuFired) {
    uint32_t itemFired = 0;
    const MenuInputFrame& in = gText.menus.input;
    for (int32_t k = 0; k < kItemBindings; ++k) {
        const ButtonBinding& b = it.bindings[k];
        const uint32_t w = b.condition, bit = 1u << k;
        const uint32_t trig = ((w & 0x01000000) ? in.pressed : 0) | ((w & 0x02000000) ? in.held : 0) |
                              ((w & 0x04000000) ? in.repeat : 0) | ((w & 0x08000000) ? in.slowRepeat : 0) |
                              ((w & 0x10000000) ? in.released : 0);
        if (!(trig & bit)) continue;
        if ((w & 0x10000) && !(it.state & kBsHovered)) continue;
        // menuFired spans the menu's items in this pass, itemFired only this item. The gates block
        // on the same slot or on any slot, and only actions that returned true count.
        if ((w & 0x100000) && (menuFired & bit)) continue;
        if ((w & 0x200000) && menuFired) continue;
        if ((w & 0x400000) && (itemFired & bit)) continue;
        if ((w & 0x800000) && itemFired) continue;
        if (INPimeIsOpen() && !mouseButtonHeld()) continue;
        // The actions read their parameters from here, never past the binding.
        int32_t params[8] = {b.params[0], b.params[1], b.params[2]};
        int32_t pos = 0;
        for (int32_t n = 0; n < 2; ++n) {
            const int32_t code = int32_t((w >> (8 * n)) & 0xFF);
            if (code == 0) break;
            int32_t used = 0;
            // The second action starts where the first stopped reading: after 2 used parameters,
            // at params[2]. From 3 on it finds only zeros.
            if (MNUrunAction(menu, i, code, params + std::min(pos, 3), &used)) menuFired |= bit, itemFired |= bit;
            pos += used;
        }
    }
}

void display(ButtonMenu& m, ButtonMenuItem& it, CharRec& c) {
    ButtonMenuItem& src = MNUlinked(m, it, kBiHoverSource);
    // Look 0 to 3, doubled, plus 1 for hovered picks the strip: look 2 and hovered is strip 5.
    const int32_t strip = 2 * int32_t((src.state & kBsLookMask) >> 24) + ((src.state & kBsHovered) ? 1 : 0);
    auto valid = [](int32_t f) { return f >= 0 && f < 8 ? f : 0; };
    int32_t f;
    if (it.flags & kBiFrozen) {
        f = valid(src.frame);
    } else {
        f = valid(it.frame);
        // A frame of no duration hands over to frame 0, which counts this frame itself;
        // a frame 0 of no duration stays.
        if (it.anim[strip][f].duration == 0) f = 0;
        const AnimEntry& e = it.anim[strip][f];
        // Frame and timer belong to the item, not the strip, so a hover change goes on from the
        // same frame number. With duration 3, the third count already shows the next frame's cell.
        if (e.duration != 0 && ++it.timer >= e.duration) {
            it.timer = 0;
            // next is counted from the following frame: at frame 2, next 0 leads to 3 and next -3
            // to 0. Frame 8 becomes 0 through valid.
            f = valid(int32_t(int64_t(f) + 1 + e.next));
        }
        it.frame = f;
    }
    const int32_t cell = it.anim[strip][f].cell;
    if (!displayed(m.flags) || (src.state & kBsSuspended)) {
        setShown(c, 0);
        return;
    }
    auto useSurface = [&] {
        if (c.sourceSurface != it.surface) c.sourceSurface = it.surface, c.changed = 1;
    };
    if (cell == -103 || cell == -101) {
        setShown(c, 1);  // -101 shows the character and selects nothing
    } else if (cell == -102) {
        useSurface();
        setShown(c, 1);
    } else if (cell >= 0 && it.surface > 0) {
        useSurface();
        setShown(c, 1);
        DXGLselectCell(it.character, cell, -1);
    } else {
        setShown(c, 0);
    }
}

void runMenu(int32_t mi) {
    ButtonMenu& m = gText.buttonMenus[size_t(mi)];
    m.state &= ~(0x10000000u | 0x200u | 0x100u);
    if (!(m.flags & kBmDefined)) return;
    const bool level0 = MNUlevel(m.flags) == 0;
    // At any other level only the frame data is cleared, and requests wait until the level is 0.
    if (level0) requests(m);
    std::array<uint32_t, kButtonItems> prev;
    frameStart(m, prev);
    if (!level0) return;
    bool testing = true;
    uint32_t menuFired = 0;
    const bool menuInput = MNUinputOn(m.flags);
    for (int32_t i = 0; i < kButtonItems; ++i) {
        ButtonMenuItem& it = m.items[size_t(i)];
        if (!(it.flags & kBiDefined)) continue;
        CharRec* c = charOf(it.character);
        const KindSteps* ks = kindOf(it.kind);
        const bool input = menuInput && MNUinputOn(it.flags);
        if (input && testing && c && ks && ks->test) pointerTest(it, *c, testing);
        if (!SCRcharAt(it.character)) continue;
        if (ks && (ks->hover || it.kind == 99)) hover(m, it, prev[size_t(i)]);
        if (input) bindings(mi, i, it, menuFired);
    }
    // A pass of its own, since display reads the state of linked items that may come later in the
    // list.
    for (ButtonMenuItem& it : m.items) {
        if (!(it.flags & kBiDefined)) continue;
        CharRec* c = charOf(it.character);
        const KindSteps* ks = kindOf(it.kind);
        if (c && ks && ks->display) display(m, it, *c);
    }
}

}  // namespace

// The pointer and input frame must be ready before the menus use them. Fired bindings are tracked
// per menu, so one menu does not block another.
void MNUupdateFrame() {
    menuModeAndPointer();
    fillInputFrame();
    for (int32_t m = 0; m < kButtonMenus; ++m) runMenu(m);
}

void MNUrefreshInputFrame() {
    if (gText.menus.inputBlock) {
        gText.menus.input = MenuInputFrame{};
        return;
    }
    const KeyStatusWords& w = gPlatform.input.words;
    // Filled by position, so the order here must match the fields of MenuInputFrame.
    gText.menus.input = MenuInputFrame{w.pressed, w.released, w.held, w.fastRepeat, w.slowRepeat};
}
