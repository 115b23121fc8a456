/*
 * Picks the cell of each message-window button from its state and the pointer, and keeps the
 * hovered set in script variables. MWBTSet fills the slots that MWBTupdate later reads; in every
 * mask, bit i stands for button i. An update first saves the last hovered set, then finds the new
 * one, narrows it by state and stores it.
 */
#include "text/mwbt.h"

#include <algorithm>

#include "common/ops.h"
#include "common/well_known.h"
#include "graphics/graphics_commands.h"
#include "graphics/paste.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/sound_manager.h"
#include "text/text_services.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kFlagHoverSound = 0x40000;

// The button the hit maps name under the pointer: r = (hit >> 2) & 63, r - 1 being the button.
uint32_t scanHitMaps(int32_t count) {
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t hc = gText.menus.mwbtHitChars[size_t(i)];
        // Neighbouring buttons often can share one hit map, so a repeat of the previous number is
        // not tested again.
        if (hc == last) continue;
        last = hc;
        const uint32_t r = (CHRhitTest(hc) >> 2) & 63;
        // A hit of 12 gives r = 3 and so bit 2, the third button. The remainder keeps the shift
        // below 32.
        if (r != 0) return 1u << ((r - 1) % 32);
    }
    return 0;
}

// State 3 wins over 2, and both win over the enabled state 1. The result also indexes the allow
// masks.
int32_t stateOf(uint32_t h, uint32_t active) {
    if (uint32_t(SCRgetVar(kVarMwbtState3)) & h) return 3;
    if (uint32_t(SCRgetVar(kVarMwbtState2)) & h) return 2;
    return (active & h) ? 1 : 0;
}

void CmdMWBTSet(ArgCursor& c) {
    const int32_t n = SCRargInt(c, 0), ch = SCRargInt(c, 0), base = SCRargInt(c, 0), hit = SCRargInt(c, 0);
    if (SCRreplayGuarded() || n < 0 || n >= kMwbtCount) return;
    gText.menus.mwbtChars[size_t(n)] = ch;
    gText.menus.mwbtBaseCells[size_t(n)] = base;
    gText.menus.mwbtHitChars[size_t(n)] = hit;
}

void CmdMWBTUpdate(ArgCursor& c) {
    const int32_t count = SCRargInt(c, 0);
    std::array<uint32_t, 4> allow{};
    for (auto& a : allow) a = uint32_t(SCRargInt(c, 0));
    const uint32_t flags = uint32_t(SCRargInt(c, 0));
    if (SCRreplayGuarded()) return;
    MWBTupdate(count, allow, flags);
}

void CmdSEKWaitSet(ArgCursor& c) {
    const int32_t op = SCRargInt(c, 0), value = SCRargInt(c, 0);
    std::array<int32_t, 4> ch{};
    for (auto& v : ch) v = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    // A code that is not a shared operation turns value into the number of the variable that
    // receives the options.
    if (gsx::isSharedOp(op)) gMsgOptions = uint32_t(gsx::applyOp(int32_t(gMsgOptions), value, op));
    else if (value >= 0) SCRsetVar(value, int32_t(gMsgOptions));
    gVoiceChannels = ch;
}

}  // namespace

void MWBTupdate(int32_t count, const std::array<uint32_t, 4>& allow, uint32_t flags) {
    // The limit keeps the slot indexes in range and the shift 1u << i below 32.
    count = std::clamp(count, 0, kMwbtCount);
    // The old set must be copied before the next line clears it, or every hover would count as
    // new.
    SCRsetVar(kVarMwbtHoveredBefore, SCRgetVar(kVarMwbtHovered));
    SCRsetVar(kVarMwbtHovered, 0);
    const uint32_t before = uint32_t(SCRgetVar(kVarMwbtHoveredBefore));
    const uint32_t active = uint32_t(SCRgetVar(kVarMwbtEnabled)) & ~uint32_t(SCRgetVar(kVarMwbtDisabled));
    uint32_t hovered = scanHitMaps(count) & active;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t h = 1u << i;
        const int32_t ch = gText.menus.mwbtChars[size_t(i)];
        if (!SCRcharAt(ch)) continue;
        const int32_t state = stateOf(h, active);
        if (!(allow[size_t(state)] & h)) hovered &= ~h;
        const bool over = (hovered & h) != 0;
        // The sound plays only on entry, when the button's bit was clear in the previous update.
        if (over && (flags & kFlagHoverSound) && !(before & h)) SNDplayLoadedPcm("SEcmove", 31, -1, -1, 100, 100);
        // Each button has eight cells in a row, a plain and a hovered one per state: base 10,
        // state 2 and hovered gives 15.
        DXGLselectCell(ch, gsx::wrapAdd(gText.menus.mwbtBaseCells[size_t(i)], 2 * state + (over ? 1 : 0)), -1);
    }
    SCRsetVar(kVarMwbtHovered, int32_t(hovered));
}

void MWBTbindCommands() {
    SCRbindHandler("MWBTSet", CmdMWBTSet);
    SCRbindHandler("MWBTUpdate", CmdMWBTUpdate);
    SCRbindHandler("SEKWaitSet", CmdSEKWaitSet);
}
