// The items' built-in actions, the nearest-item search and the key pulses.
#include <algorithm>
#include <array>

#include "common/arith.h"
#include "graphics/paste.h"
#include "platform/input/cursor.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "sound/sound_manager.h"
#include "text/button_menu.h"
#include "text/text_state.h"


namespace {

struct Candidate {
    int64_t key;
    int32_t item;
};

// The key of one search mode; false for the modes that search nothing (9 to 15).
bool keyOf(const ButtonMenuItem& it, int32_t mode, int64_t& k) {
    // Earlier fields outweigh later ones: in mode 0, group 1, z 0, y 2, x 3 gives 16777216 + 512 +
    // 3 = 16777731. That order holds only while the lower fields stay within 0 to 255, or 0 to
    // 65535 in modes 4 to 7; larger ones carry into the next field.
    const int64_t g = it.group, x = it.xOrder, y = it.yOrder, z = it.zOrder;
    switch (mode) {
        case 0:
        case 8: k = ((g * 256 + z) * 256 + y) * 256 + x; return true;
        case 1: k = x; return true;
        case 2: k = y; return true;
        case 3: k = z; return true;
        case 4: k = x * 65536 + y; return true;
        case 5: k = y * 65536 + x; return true;
        case 6: k = g * 65536 + x; return true;
        case 7: k = g * 65536 + y; return true;
        default: return false;
    }
}

bool searchable(const ButtonMenuItem& j) {
    constexpr uint32_t need = kBiDefined | kBiInputOn | kBiLookOn, refuse = kBiInputOff | kBiLookOff;
    return (j.flags & need) == need && !(j.flags & refuse) && j.kind != 99 && j.character >= 0 &&
           SCRcharAt(j.character);
}

// The Shell sort of the candidates: gaps 1, 4, 13, ... below count / 3, moving an entry back
// only past strictly greater keys.
void shellSort(Candidate* a, int32_t count) {
    // 100 entries are sorted with gaps 40, 13, 4, 1. Below six entries only gap 1 runs, and equal
    // keys then stay in item order.
    int32_t h = 1;
    if (count / 3 > 1)
        while (h < count / 3) h = 3 * h + 1;
    for (; h >= 1; h /= 3)
        for (int32_t i = h; i < count; ++i) {
            const Candidate v = a[i];
            int32_t j = i;
            while (j >= h && a[j - h].key > v.key) {
                a[j] = a[j - h];
                j -= h;
            }
            a[j] = v;
        }
}

// Moves the pointer to the middle of the item's character, measured with the hit surface and cell
// in place if it has one; the record is restored before the pointer moves. With x 100, hotX 20 and
// srcW 60 the pointer goes to x 110.
void pointAt(ButtonMenuItem& t) {
    CharRec* c = SCRcharAt(t.character);
    if (!c) return;
    const CharRec saved = *c;
    if (t.hitSurface > 0) {
        c->sourceSurface = t.hitSurface;
        DXGLselectCell(t.character, t.hitCell, -1);
    }
    const int32_t x = gsx::wrapAdd(gsx::wrapSub(c->x, c->hotX), c->srcW / 2);
    const int32_t y = gsx::wrapAdd(gsx::wrapSub(c->y, c->hotY), c->srcH / 2);
    *c = saved;
    INPsetMousePos(x, y);
}

// Picks the item with the smallest key strictly above the item's own. Bit 0x10 negates every key,
// which turns the direction round; bit 0x20 keeps the items at or below the own key, raised by
// 0x40000000 to sort behind the rest. In mode 1, with own x 3 and others at 1, 4 and 5, it picks
// 4, or 1 when negated.
void searchOnce(ButtonMenu& m, int32_t self, uint32_t b) {
    const int32_t mode = int32_t(b & 15);
    const bool negate = b & 0x10, wrap = b & 0x20;
    ButtonMenuItem& own = m.items[size_t(self)];
    int64_t K;
    if (!keyOf(own, mode, K)) return;
    if (negate) K = -K;
    std::array<Candidate, kButtonItems> list;
    int32_t n = 0;
    for (int32_t j = 0; j < kButtonItems; ++j) {
        const ButtonMenuItem& it = m.items[size_t(j)];
        if (j == self || !searchable(it)) continue;
        int64_t k;
        // The result needs no test: the own key was made with the same mode, so the mode is known
        // to be a searching one.
        keyOf(it, mode, k);
        if (negate) k = -k;
        if (k <= K) {
            if (!wrap) continue;
            k += 0x40000000;
        }
        const bool sameGroup = it.group == own.group;
        if (mode >= 1 && mode <= 5 && !sameGroup) continue;
        if (mode == 8) {
            if (sameGroup) continue;
            // Mode 8 looks at other groups only and keeps one candidate for each, the smallest
            // key; on a tie the earlier item stays.
            auto at = std::find_if(list.begin(), list.begin() + n,
                                   [&](const Candidate& c) { return m.items[size_t(c.item)].group == it.group; });
            if (at != list.begin() + n) {
                if (k < at->key) *at = Candidate{k, j};
                continue;
            }
        }
        list[size_t(n++)] = Candidate{k, j};
    }
    if (n == 0) return;
    shellSort(list.data(), n);
    pointAt(m.items[size_t(list[0].item)]);
}

void play(const char* name, int32_t ch) { SNDplayLoadedPcm(name, ch, -1, -1, 100, 100); }

// Steps a word by one toward the bound; true when it changed.
bool stepDown(int32_t& w, int32_t bound) {
    if (w <= bound) return false;
    --w;
    return true;
}
bool stepUp(int32_t& w, int32_t bound) {
    if (w >= bound) return false;
    ++w;
    return true;
}

int32_t duration(const KeyPulseChannel& c) { return c.step < 4 ? c.d[c.step] : c.d[(c.step & 1) ? 5 : 4]; }

}  // namespace

// Returns 1 for a known code and 0 for an unknown one or a missing item. The number of parameters
// the code takes is added to used, not stored over it.
int32_t MNUrunAction(int32_t menu, int32_t item, int32_t code, const int32_t* params, int32_t* used) {
    ButtonMenuItem* it = MNUitem(menu, item);
    if (!it) return 0;
    ButtonMenu& m = gText.buttonMenus[size_t(menu)];
    const ButtonMenuItem& src = MNUlinked(m, *it, kBiHoverSource);
    code &= 0xFF;
    int32_t n = 0;
    const int32_t lo = code & 15, hi = code >> 4;
    if (code == 1) {
        it->state |= kBsDecided;
        if (src.flags & kBiOkSound) play("SEok", 30);
    } else if (code == 2) {
        it->state |= kBsCancelled;
        if (src.flags & kBiCancelSound) play("SEcancel", 29);
    } else if (code == 15) {
    } else if (hi >= 1 && hi <= 4 && lo >= 1 && lo <= 4) {
        n = 1;
        // The low digit picks the word and direction, the high digit the index: 0x23 steps
        // values[1] down, 0x12 steps pointer[0] up, 0x41 steps hitValue down. params[0] is the
        // bound the word stops at.
        int32_t& w = lo <= 2 ? (hi == 4 ? it->hitValue : it->pointer[hi - 1]) : it->values[hi - 1];
        const bool changed = (lo & 1) ? stepDown(w, params[0]) : stepUp(w, params[0]);
        if (changed) it->state |= lo <= 2 ? kBsPointerStepped : kBsValueStepped;
    } else if (code == 0xF1 || code == 0xF2) {
        n = 2;
        int32_t v = SCRgetVar(params[0]);
        if (code == 0xF1 ? stepDown(v, params[1]) : stepUp(v, params[1])) SCRsetVar(params[0], v);
    } else if (code == 0xF3) {
        n = 2;
        SCRsetVar(params[0], params[1]);
    } else if (code == 0xFF) {
        n = 1;
        // Each byte is one search, lowest first, all starting from the same item. A later search
        // that finds something moves the pointer again, so the last successful one decides where
        // it ends up.
        for (uint32_t search = uint32_t(params[0]); search != 0; search >>= 8) searchOnce(m, item, search & 0xFF);
    } else {
        return 0;
    }
    if (used) *used += n;
    return 1;
}

// Advances the running channels by one call, then adds the words of channels 0 to 4 to the input
// masks while their step is odd: even steps are pauses, odd steps presses. With count 2 and
// durations 3 and 1, the third call enters step 1 and adds the word; the fourth enters step 2 and
// sets the done bit, 16 places above the run bit.
void MNUkeyPulseStep() {
    for (int32_t c = 0; c < 16; ++c) {
        KeyPulseChannel& k = gText.menus.keyPulseChannels[size_t(c)];
        const uint32_t run = 1u << c, done = 1u << (16 + c);
        if ((gText.menus.keyPulseControl & run) && !(gText.menus.keyPulseControl & done) && k.step < k.count) {
            if (++k.counter >= duration(k)) {
                k.counter = 0;
                if (++k.step >= k.count) gText.menus.keyPulseControl |= done;
            }
        }
    }
    uint32_t* masks[5] = {&gText.menus.input.pressed, &gText.menus.input.released, &gText.menus.input.held,
                          &gText.menus.input.repeat, &gText.menus.input.slowRepeat};
    for (int32_t c = 0; c < 5; ++c)
        if (gText.menus.keyPulseChannels[size_t(c)].step & 1)
            *masks[c] |= uint32_t(gText.menus.keyPulseWords[size_t(c)]);
}

// Replaces the whole control word, done bits included. A channel from 0 to 15 is restarted with
// the given pattern, -1 sets up channels 0 to 4 as one simulated key, and other numbers change
// only the control word.
void MNUkeyPulseSetUp(uint32_t control, int32_t channel, int32_t value, int32_t count, const int32_t* d) {
    gText.menus.keyPulseControl = control;
    if (channel >= 0 && channel < 16) {
        gText.menus.keyPulseWords[size_t(channel)] = value;
        KeyPulseChannel& k = gText.menus.keyPulseChannels[size_t(channel)];
        k = KeyPulseChannel{0, 0, count, {d[0], d[1], d[2], d[3], d[4], d[5]}};
        return;
    }
    if (channel != -1) return;
    // H is the time from the start of the first press to the end of the last. With count 4 and
    // durations 10, 2, 5, 2 it is 2 + 5 + 2 = 9: pressed comes on call 10, held lasts through
    // calls 10 to 18, and released comes on call 19, while both repeat channels play the pattern
    // itself.
    int64_t H = d[1];
    if (count >= 4) H += int64_t(d[2]) + d[3];
    if (count >= 6) H += int64_t((count - 4) / 2) * (int64_t(d[4]) + d[5]);
    const int32_t h = int32_t(std::clamp<int64_t>(H, INT32_MIN, INT32_MAX));
    const int32_t two = std::min(count, 2);
    const KeyPulseChannel set[5] = {
        {0, 0, two, {d[0], 1, 0, 0, 0, 0}},
        {0, 0, count >= 2 ? 2 : 0, {gsx::wrapAdd(d[0], h), 1, 0, 0, 0, 0}},
        {0, 0, two, {d[0], h, 0, 0, 0, 0}},
        {0, 0, count, {d[0], d[1], d[2], d[3], d[4], d[5]}},
        {0, 0, count, {d[0], d[1], d[2], d[3], d[4], d[5]}},
    };
    for (int32_t c = 0; c < 5; ++c) {
        gText.menus.keyPulseWords[size_t(c)] = value;
        gText.menus.keyPulseChannels[size_t(c)] = set[c];
    }
}
