// Pen, line, page and wait escapes, the page clear with the name-plate area kept, and the
// line name plate drawn once a page.
#include <algorithm>
#include <cstring>

#include "common/char_record.h"
#include "common/cp932.h"
#include "compositor/blt.h"
#include "graphics/shared_state.h"
#include "graphics/surface.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "text/escapes.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/shared_state.h"
#include "text/speakers.h"
#include "text/text_draw.h"
#include "text/text_snapshot.h"
#include "compositor/surface_record.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"


namespace {

constexpr uint32_t kStatusAdvance = 0x2;
constexpr size_t kMaskAdvance = 2;  // the keys that end a page wait
// This is the sign bit, so the masked value is negative and has to be tested with != 0, not > 0.
constexpr int32_t kExemptWindow = int32_t(0x80000000u);
constexpr int32_t kHalfSizeEffect = 18;

// Pen and rectangle sums are made in 64 bits and pinned here, so an extreme script value stops at
// the limit instead of wrapping round.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// A zero divisor gives 0. Dividing in 64 bits keeps INT32_MIN / -1 from overflowing.
int32_t div0(int32_t a, int32_t b) { return b == 0 ? 0 : int32_t(int64_t(a) / b); }

bool advancePulse() {
    return (gMsgKeyMasks.status & kStatusAdvance) &&
           (gPlatform.input.words.slowRepeat & gMsgKeyMasks.mask[kMaskAdvance]);
}

// Only raises the flag. A handler returns right after calling it and keeps its progress in the
// window or the task for its next run.
void wait() { gScript.vmFlags |= kVmWait; }

void markChanged(const TextWindow& w) {
    if (CharRec* c = SCRcharAt(w.id)) c->changed = 1;
}

// Empty and inverted rectangles are dropped. TXTclearWindowText relies on this when the plate
// leaves no strip on one side.
void fill(int32_t surf, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t key) {
    if (r <= l || b <= t) return;
    const RECT rc{l, t, r, b};
    DXGLfillRect(surf, &rc, key);
}

// The pen is in scaled pixels and lineH is not, hence the factor: a line height of 30 at scale 2
// moves the pen down 60.
void lineFeed(TextWindow& w, int32_t s) {
    w.column = w.lineStartColumn;
    w.penX = w.lineStartPenX;
    w.lineNo += 1;
    w.penY = clamp32(int64_t(w.penY) + int64_t(s) * w.cur.lineH);
}

void CmdNewLine(ArgCursor&) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t s = TXTdrawScale();
    lineFeed(w, s);
    // The plate comes after the line feed because it works from the new line's pen, and before the
    // extents because it may move that pen.
    TXTdrawLinePlate(PlateForm::NewLine, s);
    TXTresetExtents(false, s);
}

// The order matters: TXTresetPage sets the pen to the page start, the plate then shifts it, and
// the extents start from where it ends up. A replay clears the whole surface whichever escape was
// used.
void pageClear(bool whole) {
    TXTbeginCommand();
    const int32_t s = TXTdrawScale();
    gTextQuality = gText.noSmoothText;
    TXTclearWindowText(whole || TXTreplayed(), s);
    TXTresetPage(s);
    TXTdrawLinePlate(PlateForm::Page, s);
    TXTresetExtents(true, s);
}
void CmdClear(ArgCursor&) { pageClear(false); }
void CmdClearAll(ArgCursor&) { pageClear(true); }

// Runs again while the page waits, with waitState and markShown carrying the progress. With no key
// the first run places the mark and waits, and a later pulse ends the page. If the pulse is
// already there on the first run, waitState becomes 1 and one run without a pulse must pass before
// a new one counts.
void CmdPageWait(ArgCursor&) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t s = TXTdrawScale();
    if (TXTreplayed()) {
        w.waitState = 0;
        w.markShown = 0;
        return;
    }
    const bool exempt = (w.flags & kExemptWindow) != 0;
    const bool hidden = (gMsgHidden & 0xFF) != 0;
    if (gText.msgHideCount > 0 && !exempt) {
        if (hidden && gText.msgShowRequest != 0) {
            TXTmsgHideUpdate();
            w.waitState = 0;
            return wait();
        }
        if (!hidden && gText.msgHideRequest != 0) {
            TXTmsgHideUpdate();
            w.waitState = 1;
            return wait();
        }
    }
    // Stopping here sets waitState to 1. Unless a show request above puts it back to 0, one run
    // without a pulse is needed before a key counts.
    if ((((gCursorHide >> 16) & 0xFF) != 0 || hidden) && !exempt) {
        w.waitState = 1;
        return wait();
    }
    // Placed after the hide checks, so skipping does not carry a window past its page while they
    // hold it.
    if (gScriptModeFlags & kModeSkipping) {
        w.waitState = 0;
        w.markShown = 0;
        return;
    }
    const bool pulse = advancePulse();
    if (!w.markShown && w.waitState == 0) {
        if (pulse) w.waitState = 1;
        w.markShown = 1;
        const CharRec* ch = SCRcharAt(w.id);
        // Bit 1 adds the offset, bit 2 leaves out the pen and bit 4 leaves out the character's
        // position. With p = 1, offset 4, pen 200 at scale 2 and position 50 the result is 4 + 100
        // + 50 = 154. The low byte of markPlacement serves x, the next byte y.
        auto placed = [&](uint32_t p, int32_t offset, int32_t pen, int32_t pos) {
            int64_t v = 0;
            if (p & 1) v += offset;
            if (!(p & 2)) v += pen / s;
            if (!(p & 4)) v += pos;
            return clamp32(v);
        };
        const uint32_t p = uint32_t(w.markPlacement);
        w.markX = placed(p & 0xFF, w.markOffsetX, w.penX, ch ? ch->x : 0);
        w.markY = placed((p >> 8) & 0xFF, w.markOffsetY, w.penY, ch ? ch->y : 0);
        const int32_t id = gPageId;
        w.markKind = id == -1 ? 0 : (gMsgHooks.pageFlags(id) >> 8) & 0xF;
    }
    if (w.waitState != 0) {
        if (!pulse) w.waitState = 0;
        return wait();
    }
    if (pulse) {
        w.markShown = 0;
        return;
    }
    wait();
}

void CmdInstant(ArgCursor&) {
    TXTbeginCommand();
    gText.curWindow->instant = 1;
}
void CmdNoInstant(ArgCursor&) {
    TXTbeginCommand();
    gText.curWindow->instant = 0;
}

void CmdIndent(ArgCursor&) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t s = TXTdrawScale();
    w.column += 1;
    // Half a cell, rounded up before scaling: a cell of 25 at scale 2 moves the pen 26. The line
    // start follows, so later lines keep the indent.
    w.penX = clamp32(int64_t(w.penX) + int64_t(s) * ((int64_t(w.cur.cellW) + 1) / 2));
    w.lineStartColumn = w.column;
    w.lineStartPenX = w.penX;
}

// The pen does not move yet. The origin counts from the next pen escape or page reset that
// computes a position from it, and is stored unscaled.
void CmdOrigin(ArgCursor& c) {
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    TXTbeginCommand();
    gText.curWindow->originX = x;
    gText.curWindow->originY = y;
}

// The replay keeps its pen offsets; the line start takes none of them here.
void CmdLineStart(ArgCursor& c) {
    const int32_t column = SCRargInt(c, 0), x = SCRargInt(c, 0);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    w.lineStartColumn = column;
    w.lineStartPenX = clamp32(int64_t(TXTdrawScale()) * x);
}

// Everything is summed unscaled and then scaled: origin 40, adjustments 10 and 0 and x = 5 at
// scale 2 give 110. The line start is not touched, so the next line feed returns to the old one.
void movePen(int64_t x, int64_t y) {
    TextWindow& w = *gText.curWindow;
    const int64_t s = TXTdrawScale();
    w.penX = clamp32(s * (int64_t(w.originX) + gText.penAdjust.x + gText.penAdjust2.x + x));
    w.penY = clamp32(s * (int64_t(w.originY) + gText.penAdjust.y + gText.penAdjust2.y + y));
    TXTresetExtents(false, int32_t(s));
}

void CmdPen(ArgCursor& c) {
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    TXTbeginCommand();
    movePen(x, y);
}

void CmdPenFace(ArgCursor& c) {
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    TXTbeginCommand();
    // Taking off the face origin makes an x equal to face.originX[0] land where \v would put 0.
    movePen(int64_t(x) - gText.curWindow->face.originX[0], int64_t(y) - gText.curWindow->face.originY[0]);
}

void CmdMoveWith(ArgCursor& c) {
    const int32_t n = SCRargInt(c, 0), x = SCRargInt(c, 0), y = SCRargInt(c, 0), key = SCRargInt(c, 0);
    TXTbeginCommand();
    CharRec* r = SCRcharAt(n);
    if (!r) return;
    // The differences must be taken before the record is overwritten, or they would all be zero.
    // Moving record n from (100, 50) to (120, 40) shifts the window's character by +20 and -10.
    const int64_t dx = int64_t(x) - r->x, dy = int64_t(y) - r->y, dk = int64_t(key) - r->orderKey;
    r->x = x, r->y = y, r->orderKey = key;
    r->changed = 1;
    // The window's own character, named here, is set and then moved by the same differences.
    if (CharRec* wc = SCRcharAt(gText.curWindow->id)) {
        wc->x = clamp32(wc->x + dx);
        wc->y = clamp32(wc->y + dy);
        wc->orderKey = clamp32(wc->orderKey + dk);
        wc->changed = 1;
    }
}

void CmdLines(ArgCursor& c) {
    char buf[1024];
    buf[0] = 0;
    SCRgetStr(c, buf);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const std::string_view t(buf, std::strlen(buf));
    const int32_t s = TXTdrawScale();
    size_t start = 0;
    for (size_t i = 0; i < t.size();) {
        const uint8_t b = uint8_t(t[i]);
        if (b == 0x0A) {
            // Empty runs are not drawn, so two line breaks in a row simply feed twice. Unlike \n,
            // this feed draws no plate and leaves the extents alone.
            if (i > start) TXTdrawA(t.substr(start, i - start));
            lineFeed(w, s);
            start = ++i;
            continue;
        }
        // A two-byte character is stepped over whole, since its second byte can equal a backslash,
        // as in 0x83 0x5C. A backslash or # also takes the next byte with it, so a line break
        // right after one does not split the text. At the last byte the step is 1, which keeps i
        // within the string.
        i += (b == '\\' || b == '#' || gsx::isLeadByte(b)) && i + 1 < t.size() ? 2 : 1;
    }
    if (start < t.size()) TXTdrawA(t.substr(start));
    markChanged(w);
}

void timedWait(ArgCursor& c, bool keys) {
    const int32_t n = SCRargInt(c, 0);
    TXTbeginCommand();
    if (!gScript.curTask) return;
    int32_t& T = gScript.curTask->waitTimer;
    const int64_t P = gPlatform.framePeriodMs;
    int64_t t = T;
    // A timer at zero or below starts a new wait, one period longer than n because a step is taken
    // in this same run. With n = 2 and a 16 ms period the timer goes 48, 32, 16, 0, which makes
    // two waits; n = 0 ends at once.
    if (t <= 0) t = int64_t(n) * P + P;
    int64_t step = P;
    // Held bit 0x20 wins over 0x10 and takes 16 periods a run instead of 4. With n = 60 the 61
    // periods then need three waits rather than sixty.
    if (keys && (gPlatform.input.words.held & 0x20)) step = 16 * P;
    else if (keys && (gPlatform.input.words.held & 0x10)) step = 4 * P;
    t -= step;
    if (t <= 0) {
        T = 0;
        return;
    }
    T = clamp32(t);
    gText.curWindow->waitState = 1;
    wait();
}
void CmdWait(ArgCursor& c) { timedWait(c, false); }
void CmdWaitKeys(ArgCursor& c) { timedWait(c, true); }

// The values are used when \p next places its mark; a mark already shown stays where it is.
void CmdWaitPos(ArgCursor& c) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    SCRgetInt(c, w.markPlacement);
    SCRgetInt(c, w.markOffsetX);
    SCRgetInt(c, w.markOffsetY);
}

void CmdFaceConv(ArgCursor& c) {
    const int32_t entry = SCRargInt(c, 0);
    std::array<int32_t, 6> v{};
    for (int32_t& x : v) x = SCRargInt(c, 0);
    TXTbeginCommand();
    // TXTdrawLinePlate uses entry 0 for a replay and entry 1 otherwise. Any other entry is read
    // and dropped.
    if (entry == 0 || entry == 1) gText.faceConv[size_t(entry)] = v;
}

// Read for the sake of older scripts; they change nothing.
void CmdReadOnly(ArgCursor& c) {
    int32_t v = 0;
    while (SCRhasArg(c)) SCRgetInt(c, v);
    TXTbeginCommand();
}

}  // namespace

bool TXTreplayed() {
    // The test for a current task matters: without it, two null pointers would compare equal and
    // count as a replay.
    return (gScriptModeFlags & kModeReplay) && gScript.curTask && gScript.curTask == gScript.replayTask;
}

// The rectangles collapse to a point at the unscaled pen, so a pen of 200 at scale 2 gives 100.
// Without every, only those that are still a point move, and a rectangle that has grown keeps its
// bounds.
void TXTresetExtents(bool every, int32_t s) {
    const TextWindow& w = *gText.curWindow;
    const RECT p{div0(w.penX, s), div0(w.penY, s), div0(w.penX, s), div0(w.penY, s)};
    for (TextExtents* e : {&gText.msgRect, &gText.extents})
        for (RECT& r : e->r)
            if (every || (r.left == r.right && r.top == r.bottom)) r = p;
}

void TXTclearWindowText(bool whole, int32_t scale) {
    const TextWindow& w = *gText.curWindow;
    CharRec* c = SCRcharAt(w.id);
    if (!c) return;
    SurfRec* surf = DXGLsurf(c->sourceSurface);
    const uint32_t key = c->colourKey;
    if (whole) {
        if (surf) fill(c->sourceSurface, 0, 0, surf->width, surf->height, key);
        c->changed = 1;
        return;
    }
    const int64_t s = scale;
    // Only a half-size window draws into a part of its source rectangle.
    const bool half = c->extMode == kHalfSizeEffect;
    // For the half-size effect the drawn part is the source size times scale over 2: a width of
    // 600 covers 300 at scale 1 and all 600 at scale 2.
    const int64_t rw = half ? int64_t(c->srcW) * s / 2 : c->srcW, rh = half ? int64_t(c->srcH) * s / 2 : c->srcH;
    const int32_t Rl = c->srcX, Rt = c->srcY, Rr = clamp32(c->srcX + rw), Rb = clamp32(c->srcY + rh);
    const int32_t k = gText.msgFace[0] != 0 ? 1 : 0;
    const FaceBlock& f = w.face;
    const int32_t Pl = clamp32(s * f.plateX[k]), Pt = clamp32(s * f.plateY[k]);
    const int32_t Pr = clamp32(int64_t(Pl) + s * f.plateW[k]), Pb = clamp32(int64_t(Pt) + s * f.plateH[k]);
    const int32_t n = c->sourceSurface;
    // Four strips, above, left, right and below, surround the plate and leave it untouched. For a
    // 600 by 200 source at 0,0 and a plate of 100 by 30 at 20,10, the left strip is 0,10 to 20,40
    // and the right one 120,10 to 600,40. A plate of no size lets the strips cover the whole
    // source.
    fill(n, Rl, Rt, Rr, std::min(Pt, Rb), key);
    fill(n, Rl, std::min(Pt, Rb), std::min(Pl, Rr), std::min(Pb, Rb), key);
    fill(n, std::max(Pr, Rl), std::min(Pt, Rb), Rr, std::min(Pb, Rb), key);
    fill(n, Rl, std::max(Pb, Rt), Rr, Rb, key);
    c->changed = 1;
}

void TXTresetPage(int32_t scale) {
    TextWindow& w = *gText.curWindow;
    const int64_t s = scale;
    w.lineStartColumn = 0;
    w.lineStartPenX = clamp32(s * (int64_t(w.originX) + gText.penAdjust.x + gText.penAdjust2.x));
    w.column = 0;
    w.penX = w.lineStartPenX;
    w.lineNo = 0;
    w.penY = clamp32(s * (int64_t(w.originY) + gText.penAdjust.y + gText.penAdjust2.y));
    w.style = w.declStyle;
    w.code = w.declCode;
    // Set ahead of both resolve calls, so a newly configured text code is in place when they run.
    gText.defaultTextCode = gText.configTextCode;
    w.code = TXTresolveCode(w.code);
    const CellSize d = TXTdefaultCellSize(w.code);
    // A declared size of zero or less takes the default of the code just resolved, so these lines
    // have to follow the resolve.
    w.cur = {w.decl.charW > 0 ? w.decl.charW : d.width, w.decl.charH > 0 ? w.decl.charH : d.height,
             w.decl.cellW > 0 ? w.decl.cellW : d.width, w.decl.lineH > 0 ? w.decl.lineH : d.height};
    w.rubyStyle = w.declRubyStyle;
    w.rubyCode = TXTresolveCode(w.declRubyCode);
    const CellSize r = TXTdefaultCellSize(w.rubyCode);
    w.rubyCellW = w.declRuby.cellW > 0 ? w.declRuby.cellW : r.width;
    w.rubyLineH = w.declRuby.lineH > 0 ? w.declRuby.lineH : r.height;
    // With the mark down, the next \p works out its position afresh.
    w.markShown = 0;
}

// Bit 0x20 asks for the plate and bit 0x40 records that it is done. A return through the draw test
// leaves 0x40 clear, so a later line of the same page can still draw it.
void TXTdrawLinePlate(PlateForm form, int32_t scale) {
    if (!(gText.pageTextState & 0x20) || (gText.pageTextState & 0x40)) return;
    const bool rep = TXTreplayed();
    const uint32_t K = uint32_t(TXTpageKindFlags(rep ? gText.replayPageKind : gText.pageKind));
    const bool line = form == PlateForm::NewLine;
    bool draw;
    // Outside a replay one flag allows each form and 0x800000 forbids both. In a replay each flag
    // has its own veto bit, and for a page the absence of 0x8000 is enough: flags of 0 draw on a
    // replayed page but not on a live one.
    if (!rep) draw = (K & (line ? 0x20000u : 0x10000u)) && !(K & 0x800000u);
    else if (line) draw = ((K & 0x2000000u) && !(K & 0x80000000u)) || ((K & 0x200u) && !(K & 0x8000u));
    else draw = ((K & 0x1000000u) && !(K & 0x80000000u)) || !(K & 0x8000u);
    if (!draw) return;
    TextWindow& w = *gText.curWindow;
    const int64_t s = scale;
    const std::array<int32_t, 6>& E = gText.faceConv[rep ? 0 : 1];
    const int32_t f = gText.msgFace[0];
    const int32_t sp = f != 0 ? f : gText.msgFace[1];
    // A face of 8 or more has no name of its own pair: the name is empty then.
    const int32_t checkName = 2 * (f / 2);
    // Rounding down to an even number lets faces 4 and 5 share name 4. A negative result also
    // gives the empty name.
    const char* name = checkName >= 0 && checkName < 8 ? TXTspeakerName(sp, checkName) : "";
    int32_t X0 = w.penX;
    const int32_t Y0 = w.penY;
    if (line) {
        // penAdjust.x is left out here, because the entry's own shift is added further down and an
        // earlier one would otherwise count twice.
        w.penX = clamp32(s * (int64_t(w.originX) + gText.penAdjust2.x));
        X0 = w.penX;
    }
    if (name[0] != 0) {
        const bool known = sp >= 0 && sp < kSpeakers;
        // Slots 0 and 1 of the speaker's row are the live colour and shadow, 2 and 3 those for a
        // replay. A colour in the entry goes first if it is not negative, then the speaker's own.
        const int32_t own = known ? gText.speakerColours[size_t(sp)][rep ? 2 : 0] : -1;
        const int32_t colour = E[3] >= 0 ? E[3] : own >= 0 ? own : E[3];
        const int32_t shadow = known ? gText.speakerColours[size_t(sp)][rep ? 3 : 1] : -1;
        TXTdrawNamePlate(rep ? 1003 : 1002, E[2], sp, 0, E[0], E[1], w.code, colour, shadow, 0, 0, 0);
        gText.penAdjust.y = E[5];
        w.penY = line ? clamp32(Y0 + s * E[5]) : clamp32(s * (int64_t(w.originY) + E[5] + gText.penAdjust2.y));
    }
    // The x shift applies even when the name is empty, so unnamed text lines up with named text.
    // The y shift above is made only when a plate is drawn.
    gText.penAdjust.x = E[4];
    if (line) {
        w.penX = clamp32(X0 + s * E[4]);
    } else {
        // A page start moves the line start too, so the lines that follow keep the shift. The
        // new-line form moves the pen alone.
        w.lineStartPenX = clamp32(s * (int64_t(w.originX) + E[4] + gText.penAdjust2.x));
        w.penX = w.lineStartPenX;
    }
    gText.pageTextState |= 0x40;
}

// \e and \eh share one handler and so act alike, while \ea clears the whole surface.
void TXTbindPageEscapes() {
    SCRbindHandler("\\n", CmdNewLine);
    SCRbindHandler("\\e", CmdClear);
    SCRbindHandler("\\eh", CmdClear);
    SCRbindHandler("\\ea", CmdClearAll);
    SCRbindHandler("\\p", CmdPageWait);
    SCRbindHandler("\\w", CmdInstant);
    SCRbindHandler("\\r", CmdNoInstant);
    SCRbindHandler("\\x", CmdIndent);
    SCRbindHandler("\\xp", CmdOrigin);
    SCRbindHandler("\\xi", CmdLineStart);
    SCRbindHandler("\\v", CmdPen);
    SCRbindHandler("\\va", CmdPenFace);
    SCRbindHandler("\\vw", CmdMoveWith);
    SCRbindHandler("\\$", CmdLines);
    SCRbindHandler("\\t", CmdWait);
    SCRbindHandler("\\tk", CmdWaitKeys);
    SCRbindHandler("\\WaitPos(", CmdWaitPos);
    SCRbindHandler("\\FaceConv(", CmdFaceConv);
    SCRbindHandler("\\Efc(", CmdReadOnly);
    SCRbindHandler("\\EfcR(", CmdReadOnly);
    SCRbindHandler("\\DifTbl(", CmdReadOnly);
    SCRbindHandler("\\DifCur(", CmdReadOnly);
}
