/*
 * Runs the controls of the message backlog: buttons, a thumb and range bar along a track, and a
 * voice button. Each row of gText.backlogParts ties a character to its flags, surfaces and cells,
 * and backlogPartStates holds its current and last shown state. A script fills the rows, lays them
 * out with sub-code 15, shows them with 16 and then polls with 64. A poll updates the parts and
 * carries out at most one action, either by changing the position variable or by reporting a bit.
 * Position, entry count and range come from script variables, so the script and the controls share
 * them.
 */
#include "text/history_ctrl.h"

#include <algorithm>

#include "common/char_record.h"
#include "common/well_known.h"
#include "compositor/surface_record.h"
#include "graphics/hit_test.h"
#include "graphics/paste.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/variables.h"
#include "sound/dsl.h"
#include "text/msg_state.h"
#include "text/speakers.h"
#include "text/text_services.h"
#include "text/text_state.h"

namespace {

// Numbers of script variables, read afresh on each use.
constexpr int32_t kVarEntries = 180, kVarPos = 181, kVarFirst = 182, kVarLast = 183;
constexpr int32_t kVarVoiceSlot = 196, kVarSpeaker = 197;
constexpr uint32_t kDecide = 0x10, kCancel = 0x20, kUp = 0x4, kDown = 0x8;
constexpr uint32_t kWheelUp = 0x40000000, kWheelDown = 0x80000000;
constexpr uint32_t kStatusPlaying = 0x1000000;

enum class Action { kNone, kClose, kUp, kDown, kJump, kVoice };

// Column 1 holds the character's number. A null result means the part is absent, and callers skip
// it.
CharRec* partChar(int32_t row) { return SCRcharAt(gText.backlogParts[size_t(row)][1]); }
int32_t& state(int32_t row, int32_t col) { return gText.backlogPartStates[size_t(row)][size_t(col)]; }
int32_t col(int32_t row, int32_t c) { return gText.backlogParts[size_t(row)][size_t(c)]; }
bool hasCells(int32_t surface) {
    const SurfRec* r = DXGLsurf(surface);
    return r && r->cells;
}

// The track of row 0 or 1: column 4's surface (else the character's own) and column 5's cell
// (else cell 0 or 1); false when that cell does not exist.
bool track(int32_t row, const CharRec& c, SurfCell& out) {
    const int32_t surface = col(row, 4) >= 0 ? col(row, 4) : c.sourceSurface;
    const int32_t cell = col(row, 5) >= 0 ? col(row, 5) : row;
    const SurfRec* r = DXGLsurf(surface);
    if (!r || !r->cells || cell < 0 || cell >= DXGLcellCount(surface)) return false;
    out = r->cells[cell];
    return true;
}

// The start of entry k, worked in 64 bits so the product cannot overflow. With srcY 100, srcH 200
// and 8 entries, entry 3 starts at 100 + 600 / 8 = 175.
int32_t along(const SurfCell& t, int64_t k, int64_t n) { return int32_t(t.srcY + k * t.srcH / n); }

// Entries a to b of the track; the entry count divides, so none (0 or less) lays nothing out.
void layout(int32_t row, int32_t a, int32_t b) {
    CharRec* c = partChar(row);
    SurfCell t;
    const int32_t n = SCRgetVar(kVarEntries);
    if (!c || n <= 0 || !track(row, *c, t)) return;
    // Positions outside the list are pulled to its ends; this needs n of at least 1, which the
    // check above ensures.
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    c->x = t.srcX;
    c->y = along(t, a, n);
    c->srcW = t.srcW;
    // The height is the gap to the start of the next entry, so rounding leaves no holes: a track
    // of 100 with 3 entries gives heights 33, 33 and 34.
    c->srcH = int32_t(int64_t(along(t, int64_t(b) + 1, n)) - c->y);
    c->hotX = c->hotY = 0;
    c->changed = 1;
}

struct Pointer {
    int32_t x, y;
    bool over = false;  // over a part that counts (flag 0x1000)
};

// Tests the pointer against a part, if asked against its alternate surface or cell. The character
// is changed in place for the test and restored before returning, so nothing of this shows on
// screen.
bool pointerTest(int32_t row, Pointer& p) {
    const int32_t flags = col(row, 0);
    CharRec* c = partChar(row);
    if (!c || !(flags & kBlPointerTest)) return false;
    const int32_t n = col(row, 1);
    // A copy of the whole record, because selecting a cell may change several fields besides the
    // surface.
    const CharRec kept = *c;
    bool swapped = false;
    if (flags & kBlAlternate) {
        if (col(row, 4) >= 0 && DXGLsurf(col(row, 4))) {
            c->sourceSurface = col(row, 4);
            swapped = true;
        }
        if (col(row, 5) >= 0 && hasCells(c->sourceSurface) && DXGLselectCell(n, col(row, 5), -1)) swapped = true;
    }
    bool hit = false;
    if (DXGLsurf(c->sourceSurface)) {
        const int64_t mx = p.x, my = p.y;
        if (flags & kBlByPixel) {
            // On an alternate picture the colour key is off and any colour but black counts as a
            // hit; the mask keeps the top byte out of that decision.
            if (swapped) c->colourKey = 0;
            const uint32_t h = CHRhitTestAt(n, p.x, p.y);
            hit = swapped ? (h & 0xFFFFFF) != 0 : h != 0;
        } else if (flags & kBlSourceAsClient) {
            // The source rectangle itself is taken as the area in pointer coordinates, wherever
            // the character stands. Right and bottom edges are outside: left 10 with width 20
            // covers 10 to 29.
            const int64_t l = int64_t(c->srcX) - c->hotX, t = int64_t(c->srcY) - c->hotY;
            hit = l <= mx && mx < l + c->srcW && t <= my && my < t + c->srcH;
        } else {
            const int64_t l = int64_t(c->x) - c->hotX, t = int64_t(c->y) - c->hotY;
            hit = l <= mx && mx < l + c->srcW && t <= my && my < t + c->srcH;
        }
    }
    // Stays set for the rest of the poll; the voice button reads it to see whether the pointer is
    // over another part.
    if (hit && (flags & kBlOverPart)) p.over = true;
    *c = kept;
    return hit;
}

void showCell(int32_t row, int32_t cell) {
    CharRec* c = partChar(row);
    if (c && cell >= 0 && hasCells(c->sourceSurface) && DXGLselectCell(col(row, 1), cell, -1)) c->changed = 1;
}

// State 0 is disabled, 1 normal, 2 under the pointer, 3 playing, 4 playing and under the pointer.
// A hit moves 1 to 2 and 3 to 4, a miss moves them back, and 0 stays. State column 1 remembers
// what was shown, so the cell, column 3 plus the state, is selected only on a change.
void stateStep(int32_t row, bool hit) {
    int32_t& st = state(row, 0);
    if (st != 0) st = hit ? (st >= 3 ? 4 : 2) : (st >= 3 ? 3 : 1);
    if (st != state(row, 1)) {
        if (col(row, 3) >= 0) showCell(row, col(row, 3) + st);
        state(row, 1) = st;
    }
}

void resetAndLayout() {
    for (int32_t row = 0; row < kBacklogRows; ++row) {
        CharRec* c = partChar(row);
        if (!c || !(col(row, 0) & kBlInUse)) continue;
        // Everything starts as disabled, matching the base cell shown below; the next poll wakes
        // the buttons that apply.
        state(row, 0) = state(row, 1) = 0;
        if (!(col(row, 0) & kBlResetApplies)) continue;
        if (DXGLsurf(col(row, 2)) && col(row, 2) != c->sourceSurface) {
            c->sourceSurface = col(row, 2);
            c->changed = 1;
        }
        if (col(row, 3) >= 0) showCell(row, col(row, 3));
    }
    if (partChar(kBlThumb)) {
        // Current and last values are set alike because the layout is done right here; a poll then
        // lays out again only after a variable changes.
        state(kBlThumb, 0) = state(kBlThumb, 1) = SCRgetVar(kVarPos);
        state(kBlThumb, 2) = state(kBlThumb, 3) = SCRgetVar(kVarEntries);
        layout(kBlThumb, SCRgetVar(kVarPos), SCRgetVar(kVarPos));
    }
    if (partChar(kBlRange)) {
        state(kBlRange, 0) = state(kBlRange, 1) = SCRgetVar(kVarFirst);
        state(kBlRange, 2) = state(kBlRange, 3) = SCRgetVar(kVarLast);
        state(kBlRange, 4) = state(kBlRange, 5) = SCRgetVar(kVarEntries);
        layout(kBlRange, SCRgetVar(kVarFirst), SCRgetVar(kVarLast));
    }
}

void showParts(int32_t shown) {
    for (int32_t row = 0; row < kBacklogRows; ++row) {
        CharRec* c = partChar(row);
        if (!c || !(col(row, 0) & kBlShowHide)) continue;
        c->shown = shown;
        c->changed = 1;
    }
}

// A button that is enabled while `enabled` holds: a disabled one wakes as normal.
void enable(int32_t row, bool enabled) {
    // Only a disabled button is set to normal, so one already under the pointer keeps its state 2.
    if (!enabled) state(row, 0) = 0;
    else if (state(row, 0) == 0) state(row, 0) = 1;
}

bool voiceOn() {
    const int32_t slot = SCRgetVar(kVarVoiceSlot), speaker = SCRgetVar(kVarSpeaker);
    // Only the four voice slots and the speakers of the table have a voice.
    if (slot < 0 || slot > 3 || speaker < 0 || speaker >= kSpeakers) return false;
    // The range check above also protects the channel lookup in frame(), which uses the slot as an
    // index once this returns true.
    return SYSglobalFlag(gText.speakerVoiceFlag[size_t(speaker)]) != 0;
}

uint32_t frame() {
    const KeyStatusWords& w = gPlatform.input.words;
    Pointer p{gPlatform.input.mouseX, gPlatform.input.mouseY};
    Action act = Action::kNone;
    int32_t jumpTo = 0;
    const int32_t pos = SCRgetVar(kVarPos), n = SCRgetVar(kVarEntries);

    if (partChar(kBlClose)) {
        enable(kBlClose, true);
        stateStep(kBlClose, pointerTest(kBlClose, p));
        // Decide needs the pointer on the button, while cancel closes from anywhere as long as the
        // part exists.
        if ((state(kBlClose, 0) == 2 && (w.pressed & kDecide)) || (w.pressed & kCancel)) act = Action::kClose;
    }
    if (partChar(kBlUp)) {
        // Disabled on the first entry, so a step up cannot take the position below 0.
        enable(kBlUp, pos > 0);
        stateStep(kBlUp, pointerTest(kBlUp, p));
        // Read after the step, so a press counts in the same poll in which the pointer arrives.
        // Keys and wheel only need the button enabled; decide needs the pointer on it. An action
        // already chosen is kept, so close wins over up, and up over down.
        const int32_t st = state(kBlUp, 0);
        if (act == Action::kNone &&
            ((st == 2 && (w.fastRepeat & kDecide)) || (st != 0 && (w.fastRepeat & (kUp | kWheelUp)))))
            act = Action::kUp;
    }
    if (partChar(kBlDown)) {
        // Disabled on the last entry and in an empty list.
        enable(kBlDown, pos < n - 1);
        stateStep(kBlDown, pointerTest(kBlDown, p));
        const int32_t st = state(kBlDown, 0);
        if (act == Action::kNone &&
            ((st == 2 && (w.fastRepeat & kDecide)) || (st != 0 && (w.fastRepeat & (kDown | kWheelDown)))))
            act = Action::kDown;
    }
    if (CharRec* c = partChar(kBlThumb)) {
        state(kBlThumb, 0) = pos;
        state(kBlThumb, 2) = n;
        if (state(kBlThumb, 0) != state(kBlThumb, 1) || state(kBlThumb, 2) != state(kBlThumb, 3))
            layout(kBlThumb, pos, pos);
        state(kBlThumb, 1) = state(kBlThumb, 0);
        state(kBlThumb, 3) = state(kBlThumb, 2);
        SurfCell t;
        // The pointer test stands first so that it runs, and can set p.over, even when an action
        // has already been chosen. The held state is used, not the press, so the position can
        // follow a drag.
        if (pointerTest(kBlThumb, p) && act == Action::kNone && (w.held & kDecide) && track(kBlThumb, *c, t)) {
            int32_t k = 0;
            // Below the track is the last entry, not one past it.
            if (n > 0) k = std::min(TXTbacklogEntryAt(t.srcY, t.srcH, n, p.y), n - 1);
            if (k != pos) {
                act = Action::kJump;
                jumpTo = k;
            }
        }
    }
    if (partChar(kBlRange)) {
        const int32_t a = SCRgetVar(kVarFirst), b = SCRgetVar(kVarLast);
        state(kBlRange, 0) = a;
        state(kBlRange, 2) = b;
        state(kBlRange, 4) = n;
        // The range bar has no pointer test; it only follows its three variables and is laid out
        // again when one changes.
        if (a != state(kBlRange, 1) || b != state(kBlRange, 3) || n != state(kBlRange, 5)) layout(kBlRange, a, b);
        state(kBlRange, 1) = a;
        state(kBlRange, 3) = b;
        state(kBlRange, 5) = n;
    }
    if (partChar(kBlVoice)) {
        int32_t& st = state(kBlVoice, 0);
        // Switched off for this speaker or slot, the button is disabled even if a voice is still
        // playing.
        if (!voiceOn()) {
            st = 0;
        } else {
            uint32_t status = 0;
            const int32_t ch = gVoiceChannels[size_t(SCRgetVar(kVarVoiceSlot))];
            if (DSLgetStatus(ch, &status) && (status & kStatusPlaying)) {
                // Leaves 4 alone, so a playing button under the pointer does not flicker back to
                // 3.
                if (st < 3) st = 3;
            } else if (st < 1 || st >= 3) {
                // Reached from disabled or from a voice that has ended; state 2 is kept.
                st = 1;
            }
        }
        stateStep(kBlVoice, pointerTest(kBlVoice, p));
        // Decide asks for the voice wherever the pointer is, except over a part that counts. This
        // must follow the other parts, whose tests set p.over.
        if (!p.over && act == Action::kNone && state(kBlVoice, 0) != 0 && (w.pressed & kDecide)) act = Action::kVoice;
    }
    switch (act) {
        // The new position is only stored here; the thumb was laid out with the old one and moves
        // on the next poll.
        case Action::kJump: SCRsetVar(kVarPos, jumpTo); return kBlMoved;
        case Action::kUp: SCRsetVar(kVarPos, pos - 1); return kBlMoved;
        case Action::kDown: SCRsetVar(kVarPos, pos + 1); return kBlMoved;
        // Closing is only reported; hiding the parts is left to sub-code 32.
        case Action::kClose: return kBlClosing;
        case Action::kVoice: return kBlVoiceAsked;
        case Action::kNone: return 0;
    }
    return 0;
}

}  // namespace

// The inverse of the track layout: the entry whose stretch holds y. Above the track gives 0 and
// below it gives n, one past the last entry, which the caller has to limit.
int32_t TXTbacklogEntryAt(int32_t top, int32_t height, int32_t n, int32_t y) {
    if (n <= 0) return 0;
    // Entry k ends at top + trunc((k + 1) * height / n), which never falls as k grows for a
    // height of 0 or more and never rises for a negative one.
    const __int128 d = __int128(y) - top;
    // height / n is where entry 0 ends, so anything before that, including above the track, is
    // entry 0.
    if (d < height / n) return 0;
    // Keeps the division below off zero; with no positive height, no later entry ends further down
    // than entry 0.
    if (height <= 0) return n;
    // trunc((k + 1) * height / n) > d holds from (k + 1) * height >= (d + 1) * n on.
    const __int128 k = ((d + 1) * n - 1) / height;
    // With top 100, height 200 and 8 entries, y 180 gives d = 80 and k = (81 * 8 - 1) / 200 = 3,
    // the entry from 175 to 199. At y 300 k is 8, so n is returned.
    return k >= n ? n : int32_t(k);
}

// No replay guard and no wait: the controls run while a replayed page rebuilds too.
void CmdHistoryCtrl(ArgCursor& c) {
    const int32_t sub = SCRargInt(c, 0), var = SCRargInt(c, -1);
    // Only the low 16 bits carry over from the last call, so any result bit above them lasts for
    // one call.
    const uint32_t kept = uint32_t(SCRgetVar(var)) & 0xFFFF;
    uint32_t result = kept;
    switch (sub) {
        case 0:
            for (auto& row : gText.backlogParts) row.fill(0);
            result = 0;
            break;
        case 1: {
            const int32_t row = SCRargInt(c, -1);
            const bool valid = row >= 0 && row < kBacklogRows;
            // Columns past the last argument keep their values, so a row can be changed in part.
            // For an invalid row the arguments are still read, but nothing is stored.
            for (int32_t i = 0; i < kBacklogCols && SCRhasArg(c); ++i) {
                int32_t v = valid ? col(row, i) : 0;
                SCRgetInt(c, v);
                if (valid) gText.backlogParts[size_t(row)][size_t(i)] = v;
            }
            break;
        }
        case 15:
            // Resets the states as well, so this also clears any button's memory of the pointer.
            resetAndLayout();
            result = kept | kBlSet | kBlLaidOut;
            break;
        case 16:
            showParts(1);
            result = kept | kBlSet | kBlShown;
            break;
        case 32:
            showParts(0);
            result = (kept & ~kBlShown) | kBlSet;
            break;
        // Only the flag is dropped; the characters keep their layout and visibility.
        case 48: result = (kept & ~kBlLaidOut) | kBlSet; break;
        case 64: result = kept | frame(); break;
        case 128: {
            const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
            gText.penAdjust2 = {x, y};
            break;
        }
        default: break;
    }
    // Written for every sub-code, even an unknown one, which thereby still loses the bits above
    // the low 16.
    SCRsetVar(var, int32_t(result));
}
