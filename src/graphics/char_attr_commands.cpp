// The character attribute commands: one command per group of drawing fields.
#include <algorithm>
#include <cmath>

#include "common/arith.h"
#include "compositor/blt.h"
#include "compositor/ext_prm.h"
#include "graphics/cmd_util.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/paste.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "script/command_table.h"
#include "script/script_state.h"

using namespace gcmd;

namespace {

// Marks an argument left out in CSrcC and CSrcAC. A script that passes this very number keeps the
// field too.
constexpr int32_t kKeep = int32_t(0x80000000u);

// Fetches the character number and looks it up: null when it does not exist.
CharRec* target(ArgCursor& c) { return SCRcharAt(SCRargInt(c, -1)); }

void markIfShownPositive(CharRec& r) {
    // Tests for more than 0, where CPosZ and CMove accept any non-zero shown: a negative value is
    // not marked here.
    if (r.shown > 0) r.changed = 1;
}

// num / den in floating point when both are given, else the stored ratio.
float ratioOf(int32_t num, int32_t den, float current) {
    // Both arguments default to 0 in the callers, so leaving either out keeps the ratio and avoids
    // dividing by 0; 3 and 2 give 1.5.
    return num != 0 && den != 0 ? float(num) / float(den) : current;
}

void CmdCPos(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    // Left-out arguments fall back to the current values, and r may still be null here. The cursor
    // is read in script order, so these reads must not be rearranged.
    const int32_t x = SCRargInt(c, r ? r->x : 0), y = SCRargInt(c, r ? r->y : 0), z = SCRargInt(c, r ? r->z : 0);
    const int32_t order = SCRargInt(c, r ? r->orderKey : 0);
    const int32_t num = SCRargInt(c, 0), den = SCRargInt(c, 0);
    if (!r) return;
    const float ratio = ratioOf(num, den, r->ratio);
    if (x == r->x && y == r->y && z == r->z && order == r->orderKey && ratio == r->ratio) return;
    markIfShownPositive(*r);
    r->x = x, r->y = y, r->z = z, r->orderKey = order, r->ratio = ratio;
}

void CmdCDrawMode(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t bits = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (!r) return;
    markIfShownPositive(*r);
    // With flags 6 and bits 3, op 1 gives 7, op 2 gives 4 and op 3 gives 2. Op 255 changes no
    // flags: bits is then the number of the variable that receives them, and a negative number is
    // ignored.
    switch (op) {
        case 0: r->drawFlags = uint32_t(bits); break;
        case 1: r->drawFlags |= uint32_t(bits); break;
        case 2: r->drawFlags &= ~uint32_t(bits); break;
        case 3: r->drawFlags &= uint32_t(bits); break;
        case 255:
            if (bits >= 0) SCRsetVar(bits, int32_t(r->drawFlags));
            break;
        default: break;
    }
}

void CmdChangeZ(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t z = SCRargInt(c, 0);
    if (r) r->z = z;
}

void CmdCPosZ(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    // Left-out coordinates mean 0 here, not the current position as in CPos.
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0), z = SCRargInt(c, 0);
    if (!r || (x == r->x && y == r->y && z == r->z)) return;
    if (r->shown) r->changed = 1;
    r->x = x, r->y = y, r->z = z;
}

void CmdCPosM(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const uint32_t flags = uint32_t(SCRargInt(c, 0));
    const int32_t x = SCRargInt(c, r ? r->x : 0), y = SCRargInt(c, r ? r->y : 0), z = SCRargInt(c, r ? r->z : 0);
    const int32_t order = SCRargInt(c, r ? r->orderKey : 0);
    const int32_t num = SCRargInt(c, 0), den = SCRargInt(c, 0);
    if (!r) return;
    // Bits 0 to 3 assign and the higher ones add. Assignments run first, so 0x11 with x = 5 stores
    // 5 and then adds 5, giving 10.
    if (flags & 0x1) r->x = x;
    if (flags & 0x2) r->y = y;
    if (flags & 0x4) r->z = z;
    if (flags & 0x8) r->orderKey = order;
    if (flags & 0x10) r->x = gsx::wrapAdd(r->x, x);
    if (flags & 0x20) r->y = gsx::wrapAdd(r->y, y);
    if (flags & 0x40) r->z = gsx::wrapAdd(r->z, z);
    // Any bit from 0x80 up adds to the order key, not just one fixed bit.
    if (flags & ~0x7Fu) r->orderKey = gsx::wrapAdd(r->orderKey, order);
    r->ratio = ratioOf(num, den, r->ratio);
    markIfShownPositive(*r);
}

void setIfDifferent(CharRec& r, int32_t& field, int32_t v) {
    if (field == v) return;
    field = v;
    r.changed = 1;
}

void CmdCDrawSurf(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t s = SCRargInt(c, 0);
    if (r) setIfDifferent(*r, r->targetSurface, s);
}

void CmdCSurf(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t s = SCRargInt(c, 0);
    if (r) setIfDifferent(*r, r->sourceSurface, s);
}

void CmdCGroup(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    // -1 turns into 0xFFFFFFFF, so a mask left out has all its bits set.
    const int32_t m1 = SCRargInt(c, -1), m2 = SCRargInt(c, -1);
    if (r) r->groupMask1 = uint32_t(m1), r->groupMask2 = uint32_t(m2);
}

// The CSrc rule: position always, size only when sw is not 0.
void applySrc(CharRec& r, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    setIfDifferent(r, r.srcX, sx);
    setIfDifferent(r, r.srcY, sy);
    if (sw != 0) {
        setIfDifferent(r, r.srcW, sw);
        setIfDifferent(r, r.srcH, sh);
    }
}

// The CSrcC rule: every value but the keep marker.
void applySrcC(CharRec& r, const int32_t (&v)[6]) {
    // The order must match the arguments of CSrcC and CSrcAC, since value i goes to field i.
    int32_t* f[6] = {&r.srcX, &r.srcY, &r.srcW, &r.srcH, &r.hotX, &r.hotY};
    for (int i = 0; i < 6; ++i)
        if (v[i] != kKeep) setIfDifferent(r, *f[i], v[i]);
}

void CmdCSrc(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t sx = SCRargInt(c, 0), sy = SCRargInt(c, 0), sw = SCRargInt(c, 0), sh = SCRargInt(c, 0);
    if (r) applySrc(*r, sx, sy, sw, sh);
}

void CmdCSrcC(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    int32_t v[6];
    for (auto& e : v) e = SCRargInt(c, kKeep);
    if (r) applySrcC(*r, v);
}

void setScales(CharRec& r, float x, float y, float z) {
    r.scaleX = x, r.scaleY = y, r.scaleZ = z;
    r.changed = 1;
}

void CmdCReduct(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    // 65536 stands for 1.0: the first value alone is a fixed-point scale, so 32768 gives 0.5, and
    // no values at all reset the scale to 1.
    const int32_t num = SCRargInt(c, 65536), den = SCRargInt(c, 65536);
    // A zero denominator would make an infinite scale: the scale stays.
    if (!r || den == 0) return;
    const float s = float(num) / float(den);
    setScales(*r, s, s, s);
}

// Turns a scale back into 65536ths, the unit of the default denominator: 1.5 gives 98304. Clamping
// comes before the cast because an out-of-range conversion is undefined, and NaN is caught apart
// because clamping would let it through.
int32_t scaleWord(float s) {
    const double v = std::trunc(double(s) * 65536.0);
    return std::isnan(v) ? 0 : int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

void CmdCReductXY(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    // A left-out axis keeps its scale only while den is 65536; the fallback is divided like a
    // given value, so scale 1.0 with den 32768 becomes 2.0.
    const int32_t sx = SCRargInt(c, r ? scaleWord(r->scaleX) : 0), sy = SCRargInt(c, r ? scaleWord(r->scaleY) : 0);
    const int32_t sz = SCRargInt(c, r ? scaleWord(r->scaleZ) : 0), den = SCRargInt(c, 65536);
    if (!r || den == 0) return;
    setScales(*r, float(sx) / float(den), float(sy) / float(den), float(sz) / float(den));
}

void CmdCTone(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t level = SCRargInt(c, 255);
    if (!r) return;
    // Levels 0 to 255 use black and 256 to 511 use white, counting down: 256 gives white at 255,
    // 511 gives white at 0. Levels outside 0 to 511 are not clamped.
    if (level < 256) r->tone = level, r->toneColour = 0;
    else r->tone = 511 - level, r->toneColour = 0xFFFFFF;
    r->changed = 1;
}

void CmdCToneC(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t colour = SCRargInt(c, 0), level = SCRargInt(c, 255);
    if (!r) return;
    r->toneColour = uint32_t(colour), r->tone = level, r->changed = 1;
}

void CmdCMove(ArgCursor& c) {
    if (inert() || !SCRhasArg(c)) return;
    CharRec* r = target(c);
    const int32_t dx = SCRargInt(c, 0), dy = SCRargInt(c, 0);
    if (!r || (dx == 0 && dy == 0)) return;
    r->x = gsx::wrapAdd(r->x, dx), r->y = gsx::wrapAdd(r->y, dy);
    if (r->shown) r->changed = 1;
}

void CmdCAlpha(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t a = SCRargInt(c, 256);
    if (r) r->alpha = a, r->alphaMode = 1, r->changed = 1;
}

void CmdCAlphaM(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t a = SCRargInt(c, 256), mode = SCRargInt(c, 0);
    if (!r) return;
    // A mode outside 1 to 3 discards the given alpha too and restores 256 with mode 0.
    if (mode >= 1 && mode <= 3) r->alpha = a, r->alphaMode = mode;
    else r->alpha = 256, r->alphaMode = 0;
    r->changed = 1;
}

void CmdCCKey(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t key = SCRargInt(c, 0xFFFFFF);
    if (r) r->colourKey = uint32_t(key);
}

void CmdCRedraw(ArgCursor& c) {
    if (!inert()) target(c);
}

// The wait of a timed source change. apply runs on the first pass; waitAtStart decides
// whether that pass waits.
template <typename Apply>
void timed(CharRec& r, int32_t frames, Apply apply, int kind) {
    const int32_t period = gPlatform.framePeriodMs;
    // A running timer means a change was already applied, so this pass just counts one frame down.
    // With a 16 ms period and 2 frames, the first pass sets 32 and waits, the next leaves 16 and
    // waits, and the third reaches 0 and goes on. The timer belongs to the character: another
    // timed command on it counts down the same wait instead of applying its own change.
    if (r.waitTimer > 0) {
        r.waitTimer -= period;
        if (r.waitTimer > 0) wait();
        return;
    }
    r.waitTimer = gsx::wrapMul(frames, period);
    apply();
    // Kind 0 waits whatever frames is, kind 1 when frames is positive, and kind 2 when the
    // computed time is, which also depends on the frame period.
    const bool waits = kind == 0 ? true : kind == 1 ? frames > 0 : r.waitTimer > 0;
    if (waits) wait();
}

void CmdCSrcA(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t frames = SCRargInt(c, 0), sx = SCRargInt(c, 0), sy = SCRargInt(c, 0), sw = SCRargInt(c, 0),
                  sh = SCRargInt(c, 0);
    if (!r) return;
    // A negative count ends a running wait and applies no source change.
    if (frames < 0) {
        r->waitTimer = 0;
        return;
    }
    timed(
        *r, frames, [&] { applySrc(*r, sx, sy, sw, sh); }, 0);
}

void CmdCSrcAC(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    int32_t v[6];
    for (auto& e : v) e = SCRargInt(c, kKeep);
    const int32_t frames = SCRargInt(c, 0);
    if (!r) return;
    if (frames < 0) {
        r->waitTimer = 0;
        return;
    }
    timed(
        *r, frames, [&] { applySrcC(*r, v); }, 1);
}

void CmdCCell(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), cell = SCRargInt(c, 0), surface = SCRargInt(c, -1);
    DXGLselectCell(n, cell, surface);
}

void CmdCCellA(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), cell = SCRargInt(c, 0), frames = SCRargInt(c, 0);
    // The number itself is kept because DXGLselectCell takes it, so target() is not used. Negative
    // frames are not a cancel here: with no timer running, the cell is selected and the pass does
    // not wait.
    CharRec* r = SCRcharAt(n);
    if (r)
        timed(
            *r, frames, [&] { DXGLselectCell(n, cell, -1); }, 2);
}

void CmdCClip(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    RECT rc;
    // Right and bottom are edges, not sizes; with all four left out, the clip covers the 800x600
    // screen.
    rc.left = SCRargInt(c, 0), rc.top = SCRargInt(c, 0), rc.right = SCRargInt(c, 800), rc.bottom = SCRargInt(c, 600);
    if (SCRcharAt(n)) CHRsetClip(n, rc);
}

void CmdCExtDraw(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), effect = SCRargInt(c, -1);
    CharRec* r = SCRcharAt(n);
    // Effect -1 with an existing character drops its block and mode; with a number that matches
    // none, it sweeps the parameter blocks against the character table.
    if (effect == -1) {
        if (!r) {
            BLTsweepExtPrm(gScript.charTable);
            return;
        }
        r->extBlock = BLTfreeExtPrm(r->extBlock);
        r->extMode = 0;
        r->changed = 1;
        return;
    }
    // Only effects the draw-mode table holds are stored.
    if (!r || effect < 0 || effect >= kFxCount) return;
    const int32_t block = BLTallocExtPrm(n);
    // 0 means no block was to be had; the record then stays as it was.
    if (block == 0) return;
    r->extBlock = block;
    // Stored one higher so that 0 can mean no effect: effect 0 becomes 1.
    r->extMode = effect + 1;
    r->changed = 1;
}

void CmdCExtPrm(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t param = SCRargInt(c, 0), value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (!r) return;
    // For op 255, value is the number of the variable to fill, not a number to store, and the
    // character is not marked as changed.
    if (op == 255) {
        // No block, or a parameter outside 0-18, reads 0.
        SCRsetVar(value, BLTopExtPrm(r->extBlock, param, 0, 255));
        return;
    }
    BLTopExtPrm(r->extBlock, param, value, op);
    r->changed = 1;
}

void CmdCOvl(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = target(c);
    const int32_t mode = SCRargInt(c, 0), leader = SCRargInt(c, 0);
    if (!r) return;
    // Modes 0, 1 and 2 become layer kinds 0, 2 and 3. The leader is stored for mode 2 alone, and
    // other modes leave the record as it was.
    if (mode == 0) r->layerKind = 0;
    else if (mode == 1) r->layerKind = 2;
    else if (mode == 2) r->layerKind = 3, r->leader = leader;
}

}  // namespace

// The handlers have internal linkage, so these bindings are what makes them reachable: a new
// command needs a line here that pairs its script name with its function.
void CHRbindAttributeCommands() {
    SCRbindHandler("CDrawMode", CmdCDrawMode);
    SCRbindHandler("ChangeZ", CmdChangeZ);
    SCRbindHandler("CPos", CmdCPos);
    SCRbindHandler("CPosZ", CmdCPosZ);
    SCRbindHandler("CPosM", CmdCPosM);
    SCRbindHandler("CDrawSurf", CmdCDrawSurf);
    SCRbindHandler("CGroup", CmdCGroup);
    SCRbindHandler("CSurf", CmdCSurf);
    SCRbindHandler("CSrc", CmdCSrc);
    SCRbindHandler("CReduct", CmdCReduct);
    SCRbindHandler("CTone", CmdCTone);
    SCRbindHandler("CMove", CmdCMove);
    SCRbindHandler("CAlpha", CmdCAlpha);
    SCRbindHandler("CCKey", CmdCCKey);
    SCRbindHandler("CRedraw", CmdCRedraw);
    SCRbindHandler("CReductXY", CmdCReductXY);
    SCRbindHandler("CSrcA", CmdCSrcA);
    SCRbindHandler("CToneC", CmdCToneC);
    SCRbindHandler("CAlphaM", CmdCAlphaM);
    SCRbindHandler("CSrcC", CmdCSrcC);
    SCRbindHandler("CSrcAC", CmdCSrcAC);
    SCRbindHandler("CClip", CmdCClip);
    SCRbindHandler("CExtDraw", CmdCExtDraw);
    SCRbindHandler("CExtPrm", CmdCExtPrm);
    SCRbindHandler("COvl", CmdCOvl);
    SCRbindHandler("CCell", CmdCCell);
    SCRbindHandler("CCellA", CmdCCellA);
}
