/*
 * Runs menus whose items are characters used as highlights. Script commands fill a set's tables;
 * the run command then calls MNUcharMenuFrame and sets the wait flag for as long as that returns
 * true. A frame first settles the highlights from the pointer, then checks decision, cancel
 * button, rectangle and movement keys in that order. A run that ends leaves its outcome in the
 * result variable: the item index, -1 for a cancel or -2 for a poll. The handlers are templates
 * over a member of MenuState, so both sets share the code but not their tables or press state.
 */
#include "text/menu_chars.h"

#include <algorithm>

#include "common/arith.h"
#include "common/well_known.h"
#include "compositor/blt.h"
#include "compositor/surface_record.h"
#include "graphics/graphics_commands.h"
#include "graphics/shared_state.h"
#include "platform/input/cursor.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/sound_manager.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Lies above every item index and differs from the -1 in pressItem: 255 means a press beside the
// items, -1 that no press has been seen yet.
constexpr int32_t kNoItem = 255;
constexpr uint32_t kDecideButtons = 0x10 | 0x4000 | 0x8000, kDecideKey = 0x10, kCancelButton = 0x20;
constexpr uint32_t kPrevButtons = 0x1 | 0x4 | 0x40000000, kNextButtons = 0x2 | 0x8 | 0x80000000;
constexpr uint32_t kFlagMoveSound = kMenuMoveSound.flags, kFlagOkSound = kMenuOkSound.flags, kFlagCancelKey = 0x4,
                   kFlagCancelKeySound = 0x8;
constexpr uint32_t kFlagRectCancel = 0x10, kFlagRectCancelSound = 0x20, kFlagStrayCancel = 0x40,
                   kFlagStrayCancelSound = 0x80, kFlagPoll = 0x8000;
static_assert(kMenuCancelSound.flags == (kFlagCancelKeySound | kFlagRectCancelSound | kFlagStrayCancelSound));

void play(const char* name, int32_t ch) { SNDplayLoadedPcm(name, ch, -1, -1, 100, 100); }

void show(CharRec& c) { c.shown = 1, c.changed = 1; }
void hide(CharRec& c) { c.shown = 0, c.changed = 1; }
void lightOn(uint32_t& st) { st = (st | kMenuLitNow) & ~kMenuUnlit; }
void lightOff(uint32_t& st) { st = (st | kMenuUnlit) & ~kMenuLitNow; }

// A decision or button cancel marks the frame's edges as taken, so another menu run in the same
// frame sees no press or release and one click cannot end both.
bool edgesTaken() { return gText.menus.edgesTakenFrame == int64_t(gPlatform.input.frame); }
void takeEdges() { gText.menus.edgesTakenFrame = int64_t(gPlatform.input.frame); }

bool suppressed() { return (gCursorHide & 0xFF0000FFu) != 0 || gMsgHidden != 0; }

int32_t partnerCount(const CharMenuTables& t) { return std::clamp(t.count, 0, kMenuPartners); }

// The message window's pending show or hide, carried out on the items and companions.
void msgWindowRequests(CharMenuSet& s, int32_t n) {
    // A show request is carried out only while the menu is suppressed, a hide request only while
    // it is not; otherwise the request stays pending. Hiding saves gTextQuality and showing puts
    // it back. Either one forgets the last press, so a press from before cannot decide afterwards,
    // and has the companions marked changed again on the next frame.
    CharMenuTables& t = s.tables;
    if (suppressed() && gText.msgShowRequest) {
        for (int32_t i = 0; i < partnerCount(t); ++i)
            if (CharRec* c = SCRcharAt(t.partners[i]); c && !c->shown) show(*c);
        for (int32_t i = 0; i < n; ++i) {
            CharRec* c = SCRcharAt(t.chars[i]);
            if (!t.ids[i] || !c) continue;
            // With both forced bits set, the second test sees the character just hidden and shows
            // it again, so forced on wins here.
            if ((t.states[i] & kMenuForcedOff) && c->shown) hide(*c), lightOff(t.states[i]);
            if ((t.states[i] & kMenuForcedOn) && !c->shown) show(*c), lightOn(t.states[i]);
        }
        gText.msgShowRequest = 0;
        gTextQuality = gText.textQualitySaved;
        gMsgHidden = 0;
    } else if (!suppressed() && gText.msgHideRequest) {
        for (int32_t i = 0; i < partnerCount(t); ++i)
            if (CharRec* c = SCRcharAt(t.partners[i]); c && c->shown) hide(*c);
        for (int32_t i = 0; i < n; ++i) {
            if (!t.ids[i]) continue;
            lightOff(t.states[i]);
            if (CharRec* c = SCRcharAt(t.chars[i])) hide(*c);
        }
        gText.textQualitySaved = gTextQuality;
        gMsgHidden = gText.msgHideRequest;
        gText.msgHideRequest = 0;
    } else {
        return;
    }
    s.pressItem = -1;
    s.partnersMarked = 0;
}

bool usableMask(int32_t m) { return m >= 0 && DXGLisSurfValid(m); }

// The pixel test through a mask surface, the character's record put back whole afterwards.
bool hitThroughMask(int32_t n, CharRec& c, int32_t maskA, int32_t maskB) {
    // Mask A is preferred and read at the character's own source position; mask B serves only when
    // A is unusable, and is read at work[0], work[1]. Without a usable mask nothing is hit, so no
    // item can be hovered. A test result whose low 24 bits are zero counts as a miss.
    const bool useA = usableMask(maskA);
    if (!useA && !usableMask(maskB)) return false;
    const CharRec saved = c;
    c.sourceSurface = useA ? maskA : maskB;
    if (!useA) c.srcX = c.work[0], c.srcY = c.work[1];
    c.colourKey = 0;
    const uint32_t r = CHRhitTest(n);
    c = saved;
    return (r & 0xFFFFFF) != 0;
}

bool inside(const CharRec& c, int32_t mx, int32_t my) {
    // The shown flag plays no part, since a highlight is normally hidden until the pointer reaches
    // it. The 64-bit edges cannot overflow.
    const int64_t l = int64_t(c.x) - c.hotX, t = int64_t(c.y) - c.hotY;
    return l <= mx && mx < l + c.srcW && t <= my && my < t + c.srcH;
}

// Step 4: every item's highlight after the pointer; the hovered item or 255.
int32_t pointerTest(CharMenuSet& s, int32_t n, uint32_t flags, int32_t maskA, int32_t maskB, bool skip) {
    CharMenuTables& t = s.tables;
    int32_t hovered = kNoItem;
    // The loop does not stop at a hit: where items overlap, each one hit is lit and the last
    // becomes the hovered one. Disabled items are lit too; selectable keeps them from being
    // chosen.
    for (int32_t i = 0; i < n; ++i) {
        uint32_t& st = t.states[i];
        // The present, disabled and forced bits survive. kMenuLitNow is set again only in the
        // frame a highlight comes on, so an item that stays lit carries kMenuUnlit from its second
        // frame on.
        st = (st & ~(kMenuLitNow | kMenuHovered | kMenuFrameBit)) | kMenuUnlit;
        if (skip || !t.ids[i]) continue;
        CharRec* c = SCRcharAt(t.chars[i]);
        if (!c) continue;
        const bool hit =
            inside(*c, gPlatform.input.mouseX, gPlatform.input.mouseY) && hitThroughMask(t.chars[i], *c, maskA, maskB);
        if (hit) {
            hovered = i;
            st |= kMenuHovered;
            if (!(st & kMenuForcedOff) && !c->shown) {
                if (flags & kFlagMoveSound) play(kMenuMoveSound.name, kMenuMoveSound.channel);
                lightOn(st);
                show(*c);
            }
        } else if ((st & kMenuForcedOn) && !c->shown) {
            lightOn(st);
            show(*c);
        } else if (!(st & kMenuForcedOn) && c->shown) {
            lightOff(st);
            hide(*c);
        }
    }
    return hovered;
}

bool selectable(const CharMenuTables& t, int32_t i) {
    return (t.states[i] & (kMenuPresent | kMenuDisabled)) == kMenuPresent;
}

// The next selectable item from s stepping by `step` (n - 1 backwards, 1 forwards); s when none.
int32_t search(const CharMenuTables& t, int32_t n, int32_t s, int32_t step) {
    // Needs n above 0 and s below n. Adding n - 1 modulo n steps back without going negative: with
    // n 4 and s 0 it visits 3, 2, 1 and stops on reaching 0 again.
    for (int32_t c = (s + step) % n; c != s; c = (c + step) % n)
        if (selectable(t, c)) return c;
    return s;
}

// Step 10: the movement keys move the pointer onto the previous or next item.
void movement(const CharMenuTables& t, int32_t n, int32_t hovered) {
    const uint32_t rep = gPlatform.input.words.fastRepeat;
    // With nothing hovered, a step back starts from item 0 and so tries n - 1 first, and a step
    // forward starts from n - 1 and tries 0 first. When both directions come in one frame, the
    // forward search runs last and its target stands.
    int32_t start = -1, target = -1;
    if (rep & kPrevButtons) {
        start = hovered == kNoItem ? 0 : hovered;
        target = search(t, n, start, n - 1);
    }
    if (rep & kNextButtons) {
        if (start < 0) start = hovered == kNoItem ? n - 1 : hovered;
        target = search(t, n, start, 1);
    }
    if (target < 0 || target == start) return;
    const CharRec* c = SCRcharAt(t.chars[target]);
    if (!c) return;
    // A quarter of the shorter side: a 200 by 40 highlight puts the pointer 10 right of and 10
    // below its position. The highlight itself changes in a later frame's pointer test.
    const int32_t m = std::min(c->srcW, c->srcH) / 4;
    INPsetMousePos(gsx::wrapAdd(c->x, m), gsx::wrapAdd(c->y, m));
}

// Unlike decide, leaves the highlights as they are. For SMenu it also takes back the cursor that
// CmdRun turned on.
void cancel(CharMenuSet& s, int32_t var, bool withSound) {
    if (withSound) play(kMenuCancelSound.name, kMenuCancelSound.channel);
    SCRsetVar(var, -1);
    s.partnersMarked = 0;
    s.pressItem = -1;
    if (!s.isMenu) gPlatform.cursorShown = 0;
}

void decide(CharMenuSet& s, int32_t n, int32_t var, int32_t item, uint32_t flags) {
    CharMenuTables& t = s.tables;
    SCRsetVar(var, item);
    if (flags & kFlagOkSound) play(kMenuOkSound.name, kMenuOkSound.channel);
    for (int32_t i = 0; i < n; ++i) {
        if (!t.ids[i]) continue;
        lightOff(t.states[i]);
        if (CharRec* c = SCRcharAt(t.chars[i])) hide(*c);
    }
    s.partnersMarked = 0;
    s.pressItem = -1;
    if (!s.isMenu) gPlatform.cursorShown = 0;
}

bool takesDecide(const CharMenuSet& s, uint32_t mask) {
    if (!(mask & kDecideButtons)) return false;
    // In the Menu set the decide key is ignored while kVarMwbtHovered is non-zero; a mask holding
    // that key is then refused even if another decide button is in it.
    return !(s.isMenu && SCRgetVar(kVarMwbtHovered) != 0 && (mask & kDecideKey));
}

}  // namespace

bool MNUcharMenuFrame(CharMenuSet& s, int32_t n, int32_t var, uint32_t flags, int32_t maskA, int32_t maskB) {
    CharMenuTables& t = s.tables;
    n = std::clamp(n, 0, kMenuItems);
    if (!s.partnersMarked) {
        for (int32_t i = 0; i < partnerCount(t); ++i)
            if (CharRec* c = SCRcharAt(t.partners[i])) c->changed = 1;
        s.partnersMarked = 1;
    }
    // Requests come before the suppressed test, so a show or hide already counts in this frame.
    if (s.isMenu) msgWindowRequests(s, n);
    const bool quiet = s.isMenu && suppressed();
    const int32_t hovered = pointerTest(s, n, flags, maskA, maskB, quiet);
    if (quiet) return true;

    const KeyStatusWords none{};
    const KeyStatusWords& in = edgesTaken() ? none : gPlatform.input.words;
    // A decision needs press and release on the same selectable item. Pressing on item 2 and
    // releasing on item 3 cancels if stray cancel is asked for; otherwise the run goes on. The
    // press is recorded before the release is looked at, so both may fall in one frame.
    if (takesDecide(s, in.pressed)) s.pressItem = hovered;
    if (takesDecide(s, in.released)) {
        if (hovered != kNoItem && hovered == s.pressItem && selectable(t, hovered)) {
            takeEdges();
            decide(s, n, var, hovered, flags);
            return false;
        }
        if ((flags & kFlagStrayCancel) && s.pressItem >= 0) {
            takeEdges();
            cancel(s, var, flags & kFlagStrayCancelSound);
            return false;
        }
    }
    if ((in.released & kCancelButton) && (flags & kFlagCancelKey)) {
        takeEdges();
        cancel(s, var, flags & kFlagCancelKeySound);
        return false;
    }
    // Needs no button: the pointer merely being outside the rectangle ends the run, and the
    // frame's edges stay available to others.
    if (flags & kFlagRectCancel) {
        const int32_t mx = gPlatform.input.mouseX, my = gPlatform.input.mouseY;
        if (!(t.rect[0] <= mx && mx < t.rect[2] && t.rect[1] <= my && my < t.rect[3])) {
            cancel(s, var, flags & kFlagRectCancelSound);
            return false;
        }
    }
    // The guard matters because the search takes remainders by n.
    if (n > 0) movement(t, n, hovered);
    // Poll mode gives control back after one frame. pressItem is kept, so a press seen in one poll
    // can still be matched by a release in a later one.
    if (s.isMenu && (flags & kFlagPoll)) {
        SCRsetVar(var, -2);
        return false;
    }
    return true;
}

namespace {

bool validItem(int32_t i) { return i >= 0 && i < kMenuItems; }

template <CharMenuSet MenuState::*M>
void CmdInit(ArgCursor&) {
    CharMenuSet& S = gText.menus.*M;
    if (SCRreplayGuarded()) return;
    CharMenuTables& t = S.tables;
    // The rectangle and the press state are not reset here.
    std::fill(std::begin(t.chars), std::end(t.chars), 0);
    std::fill(std::begin(t.ids), std::end(t.ids), 0);
    std::fill(std::begin(t.states), std::end(t.states), 0u);
    std::fill(std::begin(t.partners), std::end(t.partners), 0);
    t.count = 0;
}

template <CharMenuSet MenuState::*M>
void CmdSet(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    const int32_t item = SCRargInt(c, 0), ch = SCRargInt(c, 0), value = SCRargInt(c, 0);
    if (SCRreplayGuarded() || !validItem(item)) return;
    S.tables.chars[item] = ch;
    S.tables.ids[item] = value;
    // Only adds the present bit, so disabled or forced bits set earlier stay until MenuInit or
    // MenuStsSet clears them.
    S.tables.states[item] |= kMenuPresent;
}

template <CharMenuSet MenuState::*M>
void CmdCSet(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    const int32_t ch = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    CharMenuTables& t = S.tables;
    const int32_t n = partnerCount(t);
    if (n >= kMenuPartners || std::find(t.partners, t.partners + n, ch) != t.partners + n) return;
    t.partners[n] = ch;
    t.count = n + 1;
}

template <CharMenuSet MenuState::*M>
void CmdCReset(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    const int32_t ch = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    CharMenuTables& t = S.tables;
    if (ch == -1) {
        t.count = 0;
        return;
    }
    const int32_t n = partnerCount(t);
    int32_t* at = std::find(t.partners, t.partners + n, ch);
    if (at == t.partners + n) return;
    // Closes the gap and keeps the order: removing 7 from 5, 7, 9 leaves 5, 9, 0 with a count of
    // 2.
    std::copy(at + 1, t.partners + n, at);
    t.partners[n - 1] = 0;
    t.count = n - 1;
}

template <CharMenuSet MenuState::*M>
void CmdStsGet(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    const int32_t item = SCRargInt(c, 0), var = SCRargInt(c, -1);
    if (SCRreplayGuarded() || !validItem(item)) return;
    SCRsetVar(var, int32_t(S.tables.states[item]));
}

template <CharMenuSet MenuState::*M>
void CmdStsSet(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    const int32_t item = SCRargInt(c, 0), value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (SCRreplayGuarded() || !validItem(item)) return;
    uint32_t& st = S.tables.states[item];
    // Op 1 sets bits, op 2 clears them, and any other op replaces the whole word, which drops
    // kMenuPresent unless the value contains it.
    st = op == 1 ? st | uint32_t(value) : op == 2 ? st & ~uint32_t(value) : uint32_t(value);
}

void CmdSetMenuRect(ArgCursor& c) {
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0), w = SCRargInt(c, 0), h = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    int32_t* r = gText.menus.menuSet.tables.rect;
    // Stored as edges, ready for the rectangle test: 10, 20, 100, 50 becomes 10, 20, 110, 70.
    r[0] = x, r[1] = y, r[2] = gsx::wrapAdd(x, w), r[3] = gsx::wrapAdd(y, h);
}

template <CharMenuSet MenuState::*M>
void CmdRun(ArgCursor& c) {
    CharMenuSet& S = gText.menus.*M;
    if (!S.isMenu) gPlatform.cursorShown = 1;
    const int32_t n = SCRargInt(c, 0), var = SCRargInt(c, -1), flags = SCRargInt(c, 0);
    const int32_t a = SCRargInt(c, -1), b = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    // When the run has ended the flag is left alone, and the script can read the result variable.
    if (MNUcharMenuFrame(S, n, var, uint32_t(flags), a, b)) gScript.vmFlags |= kVmWait;
}

}  // namespace

void MNUbindCharMenuCommands() {
    SCRbindHandler("MenuInit", CmdInit<&MenuState::menuSet>);
    SCRbindHandler("SetMenu", CmdSet<&MenuState::menuSet>);
    SCRbindHandler("MenuCSet", CmdCSet<&MenuState::menuSet>);
    SCRbindHandler("MenuCReset", CmdCReset<&MenuState::menuSet>);
    SCRbindHandler("MenuStsGet", CmdStsGet<&MenuState::menuSet>);
    SCRbindHandler("MenuStsSet", CmdStsSet<&MenuState::menuSet>);
    SCRbindHandler("SetMenuRect", CmdSetMenuRect);
    SCRbindHandler("Menu", CmdRun<&MenuState::menuSet>);
    SCRbindHandler("SMenuInit", CmdInit<&MenuState::sMenuSet>);
    SCRbindHandler("SetSMenu", CmdSet<&MenuState::sMenuSet>);
    SCRbindHandler("SMenuCSet", CmdCSet<&MenuState::sMenuSet>);
    SCRbindHandler("SMenuCReset", CmdCReset<&MenuState::sMenuSet>);
    SCRbindHandler("SMenuStsGet", CmdStsGet<&MenuState::sMenuSet>);
    SCRbindHandler("SMenuStsSet", CmdStsSet<&MenuState::sMenuSet>);
    SCRbindHandler("SMenu", CmdRun<&MenuState::sMenuSet>);
}
