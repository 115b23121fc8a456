// MenuCtrl: builds and reads the button-menu records, the menu mode, pointer moves and key
// pulses.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/cp932.h"
#include "common/ops.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_state.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/button_menu.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

int32_t testOf(int32_t x, int32_t test) {
    switch (test) {
        case 240: return x == 0;
        case 241: return x != 0;
        case 242: return x > 0;
        case 243: return x >= 0;
        case 244: return x < 0;
        case 245: return x <= 0;
        default: return x;
    }
}

// A word changed by op, or read for another op: the word afterwards.
template <class R>
int32_t opWord(R& r, int32_t words, int32_t index, int32_t value, int32_t op) {
    if (index < 0 || index >= words) return 0;
    // An op that is not a shared one turns the call into a plain read.
    if (!gsx::isSharedOp(op)) return MNUgetWord(r, index);
    const int32_t v = gsx::applyOp(MNUgetWord(r, index), value, op);
    MNUsetWord(r, index, v);
    return v;
}

// Checks the whole range before the first write, so a bad range changes nothing. `most` is the
// number of arguments left after the leading ones: 14 of 16 for a menu, 13 for an item. The sum is
// taken in 64 bits so a huge index cannot wrap round.
template <class R>
int32_t setWords(R& r, int32_t words, int32_t index, int32_t count, int32_t most, const int32_t* values) {
    if (index < 0 || count > most || int64_t(index) + count > words) return 0;
    for (int32_t k = 0; k < count; ++k) MNUsetWord(r, index + k, values[k]);
    return 0;
}

template <class R>
int32_t testWord(R& r, int32_t words, int32_t index, int32_t value, int32_t op, int32_t test, bool& wait) {
    if (index < 0 || index >= words) return 0;
    // The op works on a copy and the word is not written back, so a waiting command can repeat the
    // test without changing what it tests.
    const int32_t x = gsx::isSharedOp(op) ? gsx::applyOp(MNUgetWord(r, index), value, op) : MNUgetWord(r, index);
    const int32_t res = testOf(x, test);
    wait = res == 0;
    return res;
}

// Also called with an item's flags, so it needs the defined bit at the same place in menus and
// items.
bool activeFlags(uint32_t f) { return (f & kBmDefined) && MNUinputOn(f); }

// Returns 1 when both demands are met. For a and b alike, a positive value asks for the state, 0
// asks for its opposite and a negative value asks nothing: a 1, b -1 tests only active, and two
// negative values always give 1.
int32_t condition(bool active, bool available, int32_t a, int32_t b) {
    int32_t r = 1;
    if (a > 0) r = active;
    else if (a == 0) r = !active;
    if (b > 0) return available ? r : 0;
    if (b == 0) return available ? 0 : r;
    return r;
}

// The tests from 240 up are the negations of those in testOf applied to w against v: 242 is
// "greater" there and w <= v here. levels acts when this returns false, so the code still reads as
// the condition for raising, and an unknown test raises every defined menu.
bool holds(int32_t test, int32_t w, int32_t v) {
    switch (test) {
        case 1: return (w & v) == 0;
        case 2: return (w & ~v) == 0;
        case 240: return w != v;
        case 241: return w == v;
        case 242: return w <= v;
        case 243: return w < v;
        case 244: return w >= v;
        case 245: return w > v;
        default: return false;
    }
}

// Works on all defined menus, not just the one named in the command. A positive mode raises the
// level by one, up to 15, where the test is met: with test 242 and value 5, a menu whose word is 7
// goes up. Mode 0 lowers it by one where the word is at most the value, and a negative mode sets
// it to 0 there.
void levels(int32_t mode, int32_t index, int32_t value, int32_t test) {
    if (index < 0 || index >= kMenuHeaderWords) return;
    for (ButtonMenu& m : gText.buttonMenus) {
        if (!(m.flags & kBmDefined)) continue;
        const int32_t w = MNUgetWord(m, index);
        int32_t level = MNUlevel(m.flags);
        if (mode > 0) {
            if (!holds(test, w, value)) level = std::min(level + 1, 15);
        } else if (w <= value) {
            level = mode == 0 ? std::max(level - 1, 0) : 0;
        }
        m.flags = (m.flags & ~kBmLevelMask) | (uint32_t(level) << 8);
    }
}

void copyText(char* out, size_t cap, const char* in) { gsx::copyText(out, cap, in); }

// An empty result means an unknown sub-command, which MNUcontrol answers with the menu number.
std::optional<int32_t> menuSub(ButtonMenu& m, int32_t menu, int32_t sub, const std::array<int32_t, 16>& a,
                               const char* s, bool& wait) {
    switch (sub) {
        case 0x0000:
            // The defined bit is added whatever flags the script passes. Name, text and jump slots
            // keep their contents and have to be set by their own sub-commands.
            m.number = menu, m.value = a[0], m.flags = uint32_t(a[1]) | kBmDefined, m.state = 0, m.owner = a[2];
            for (int32_t k = 0; k < 4; ++k) m.values[k] = a[size_t(3 + k)];
            return 0;
        case 0x0001: copyText(m.name, sizeof m.name, s); return 0;
        case 0x0002: copyText(m.text, sizeof m.text, s); return 0;
        case 0x0003: {
            const int32_t k = a[0];
            if (k < 0 || k >= kMenuJumpSlots) return 0;
            // The asking task's own module: the module entered last may be another task's.
            const std::string module = SCRrunningModule();
            // A name that does not fit with its terminator is refused, not cut, and the slot keeps
            // its old module and label as a pair.
            if (module.size() >= sizeof m.jumpModules[0]) {
                SYSdebugOut("MenuCtrl:module name too long:[%s]\n", module.c_str());
                return 0;
            }
            copyText(m.jumpModules[k], sizeof m.jumpModules[k], module.c_str());
            copyText(m.jumpLabels[k], sizeof m.jumpLabels[k], s);
            return 0;
        }
        case 0x0010: return opWord(m, kMenuHeaderWords, a[0], a[1], a[2]);
        case 0x0011: return setWords(m, kMenuHeaderWords, a[0], a[1], 14, &a[2]);
        case 0x0012: return testWord(m, kMenuHeaderWords, a[0], a[1], a[2], a[3], wait);
        case 0x0013: {
            // Waits until the menu reaches the state asked for.
            const int32_t r =
                condition(activeFlags(m.flags), (m.flags & kBmDefined) && !(m.state & kBmSuspended), a[0], a[1]);
            wait = r == 0;
            return r;
        }
        case 0x0018: levels(a[0], a[1], a[2], a[3]); return 0;
        default: return std::nullopt;
    }
}

// a[0] holds the item number, so every other argument sits one place later than in menuSub.
std::optional<int32_t> itemSub(ButtonMenu& m, ButtonMenuItem& it, int32_t menu, int32_t sub,
                               const std::array<int32_t, 16>& a, const char* s, bool& wait) {
    switch (sub) {
        case 0x1000:
            it.number = a[0], it.kind = a[1], it.flags = uint32_t(a[2]) | kBiDefined, it.state = 0, it.character = a[3];
            for (int32_t k = 0; k < 4; ++k) it.values[k] = a[size_t(4 + k)];
            return 0;
        case 0x1001: copyText(it.name, sizeof it.name, s); return 0;
        case 0x1002: copyText(it.text, sizeof it.text, s); return 0;
        case 0x1010: return opWord(it, kMenuItemWords, a[1], a[2], a[3]);
        case 0x1011: return setWords(it, kMenuItemWords, a[1], a[2], 13, &a[3]);
        case 0x1012: return testWord(it, kMenuItemWords, a[1], a[2], a[3], a[4], wait);
        case 0x1013: {
            // An item counts as active or available only if its menu does too.
            const bool active = activeFlags(m.flags) && activeFlags(it.flags);
            const bool available = (m.flags & kBmDefined) && !(m.state & kBmSuspended) && (it.flags & kBiDefined) &&
                                   !(it.state & kBsSuspended);
            const int32_t r = condition(active, available, a[1], a[2]);
            wait = r == 0;
            return r;
        }
        case 0x1100: return MNUrunAction(menu, a[0], a[1], &a[2], nullptr);
        default: return std::nullopt;
    }
}

bool moveFinished() {
    // The low half of kind names the move, and the move is over once the high half equals it:
    // 0x00000003 is still running, 0x00030003 is finished. A low half of 0 means there is no move
    // to wait for.
    const uint32_t lo = gText.menus.pointerMove.kind & 0xFFFF, hi = gText.menus.pointerMove.kind >> 16;
    return lo == 0 || lo == hi;
}

int32_t globalSub(int32_t menu, int32_t sub, const std::array<int32_t, 16>& a, bool& wait) {
    switch (sub) {
        case 0x2000:
            // The pointer position is kept only when the mode goes from off to on; switching from
            // one non-zero mode to another preserves the first position.
            if (a[0] && !gText.menus.mode) gText.menus.pointer = {gPlatform.input.mouseX, gPlatform.input.mouseY};
            gText.menus.mode = a[0];
            gText.menus.inputBlock = a[1];
            return 0;
        case 0x2010:
            // The move starts from the mouse position held in the input state, with a[1] and a[2]
            // as target, step 0 and a[3] as length.
            gText.menus.pointerMove =
                PointerMove{uint32_t(a[0]), gPlatform.input.mouseX, gPlatform.input.mouseY, a[1], a[2], 0, a[3]};
            return 0;
        case 0x2011: {
            const PointerMove& p = gText.menus.pointerMove;
            const bool y = a[1] == 1;
            switch (a[0]) {
                case 0: return int32_t(p.kind);
                case 1: return a[1] == 0 ? p.startX : y ? p.startY : 0;
                case 2: return a[1] == 0 ? p.targetX : y ? p.targetY : 0;
                case 3: return a[1] == 0 ? p.step : y ? p.length : 0;
                default: return 0;
            }
        }
        case 0x2012: wait = !moveFinished(); return wait ? 0 : 1;
        case 0x2013: {
            PointerRecord r;
            INPgetCursor(r);
            // Refreshes the stored position that sub-commands 0x2000 and 0x2010 read, in screen
            // coordinates when full screen and client coordinates otherwise.
            gPlatform.input.mouseX = gPlatform.fullScreen ? r.screenX : r.clientX;
            gPlatform.input.mouseY = gPlatform.fullScreen ? r.screenY : r.clientY;
            return 0;
        }
        case 0x2020: MNUkeyPulseSetUp(uint32_t(a[0]), a[1], a[2], a[3], &a[4]); return 0;
        case 0x2021:
            switch (a[0]) {
                case 0: return int32_t(gText.menus.keyPulseControl);
                case 1: return a[1] >= 0 && a[1] < 16 ? gText.menus.keyPulseWords[size_t(a[1])] : 0;
                case 2:
                    return a[1] >= 0 && a[1] < 16 && a[2] >= 0 && a[2] < 9
                               ? MNUgetWord(gText.menus.keyPulseChannels[size_t(a[1])], a[2])
                               : 0;
                default: return 0;
            }
        case 0x2022: {
            // Finished when no channel runs or the done bits equal the run bits: 0x00030003 is
            // finished, 0x00010003 still waits for channel 1.
            const bool done = (gText.menus.keyPulseControl & 0xFFFF) == 0 ||
                              (gText.menus.keyPulseControl & 0xFFFF) == (gText.menus.keyPulseControl >> 16);
            wait = !done;
            return done;
        }
        case 0x203F: wait = gPlatform.input.words.released == 0; return 0;
        default: return (sub >= 0x2030 && sub <= 0x2035) ? 0 : menu;
    }
}

bool isText(const ScrToken& t) {
    const uint16_t tag = uint16_t(t.code);
    return tag == kTagString || tag == kTagGlobalText || tag == kTagLocalText;
}

void CmdMenuCtrl(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), menu = SCRargInt(c, -1), sub = SCRargInt(c, 0);
    // Starts from the arguments of the previous MenuCtrl, so positions the script leaves out at
    // the end keep their former values. Texts take up a position as well: after a text, the number
    // 5 lands in a[1] and a[0] keeps its old value.
    std::array<int32_t, 16> a = gText.menus.ctrlArgs;
    char s[2][260];
    std::memcpy(s, gText.menus.ctrlStrings, sizeof s);
    int32_t strings = 0;
    for (int32_t i = 0; SCRhasArg(c); ++i) {
        // Looks at the type of the next argument without consuming it, because text and numbers
        // are fetched by different calls.
        const int32_t pos = gScript.args->depth + c.next;
        if (pos >= 0 && pos < kArgStackSize && isText(gScript.args->e[size_t(pos)])) {
            char tmp[260];
            SCRgetStr(c, tmp);
            if (strings < 2) std::memcpy(s[strings++], tmp, sizeof tmp);
        } else if (i < 16) {
            SCRgetInt(c, a[size_t(i)]);
        } else {
            // Surplus arguments are still fetched so that the cursor moves past them; without that
            // SCRhasArg would stay true and the loop would not end.
            int32_t ignored = 0;
            SCRgetInt(c, ignored);
        }
    }
    if (SCRreplayGuarded()) return;
    // Stored only after the replay test, so a guarded call leaves the remembered arguments
    // untouched.
    gText.menus.ctrlArgs = a;
    std::memcpy(gText.menus.ctrlStrings, s, sizeof s);
    bool wait = false;
    const int32_t r = MNUcontrol(menu, sub, gText.menus.ctrlArgs, gText.menus.ctrlStrings[0], wait);
    if (var >= 0) SCRsetVar(var, r);
    if (wait) gScript.vmFlags |= kVmWait;
}

}  // namespace

// Sends a sub-command to the menu, item or global group by its range. 0xFFFF comes first and so
// works with any menu number; everything else, the global group included, needs a valid menu and
// returns 0 without one. Unknown sub-commands return the menu number.
int32_t MNUcontrol(int32_t menu, int32_t sub, const std::array<int32_t, 16>& a, const char* str0, bool& wait) {
    wait = false;
    if (sub == 0xFFFF) {
        gText.buttonMenus.clear();  // every record back to zeros, only the pages written
        return menu;
    }
    ButtonMenu* m = MNUmenu(menu);
    if (!m) return 0;
    if (sub >= 0 && sub < 0x1000) return menuSub(*m, menu, sub, a, str0, wait).value_or(menu);
    if (sub >= 0x1000 && sub < 0x2000) {
        // Tested before the item is looked up, so an unknown sub-command gives the menu number
        // even with a bad item, while a known one gives 0.
        const bool known = (sub >= 0x1000 && sub <= 0x1002) || (sub >= 0x1010 && sub <= 0x1013) || sub == 0x1100;
        if (!known) return menu;
        ButtonMenuItem* it = MNUitem(menu, a[0]);
        return it ? itemSub(*m, *it, menu, sub, a, str0, wait).value_or(menu) : 0;
    }
    return globalSub(menu, sub, a, wait);
}

// Returns null outside 0 to kButtonMenus - 1, so script-supplied numbers can be passed in directly
// if the result is tested.
ButtonMenu* MNUmenu(int32_t m) { return m >= 0 && m < kButtonMenus ? &gText.buttonMenus[size_t(m)] : nullptr; }

void MNUbindButtonMenuCommands() { SCRbindHandler("MenuCtrl", CmdMenuCtrl); }
