// Character copy, work registers, the hit test and the drawing switches.
#include <cstddef>
#include <cstring>

#include "common/arith.h"
#include "compositor/blt.h"
#include "graphics/cmd_util.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_commands.h"
#include "graphics/hit_test.h"
#include "graphics/present.h"
#include "graphics/shared_state.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "platform/platform_state.h"
#include "script/builtin_input.h"
#include "script/command_table.h"
#include "script/script_state.h"

using namespace gcmd;

namespace {

// The common operation codes on a register; other codes store it into variable v (v >= 0).
void registerOp(int32_t& r, int32_t v, int32_t op) {
    // Codes 19 and 35 differ only in sign handling: -2 divided by 2 is -1 with 19, but 2147483647
    // with 35, which reads the register as 4294967294.
    switch (op) {
        case 0: r = v; break;
        case 1: r |= v; break;
        case 2: r &= ~v; break;
        case 3: r &= v; break;
        case 4: r ^= v; break;
        case 16: r = gsx::wrapAdd(r, v); break;
        case 17: r = gsx::wrapSub(r, v); break;
        case 18:
        case 34: r = gsx::wrapMul(r, v); break;
        case 19: r = gsx::safeDiv(r, v); break;
        case 20: r = gsx::safeRem(r, v); break;
        case 35: r = v == 0 ? 0 : int32_t(uint32_t(r) / uint32_t(v)); break;
        default:
            // Here v is a variable number, not an operand, and the register itself stays
            // unchanged.
            if (v >= 0) SCRsetVar(v, r);
            break;
    }
}

void CmdCCopy(ArgCursor& c) {
    CharRec* d = SCRcharAt(SCRargInt(c, -1));
    const CharRec* s = SCRcharAt(SCRargInt(c, -1));
    // Copying a record onto itself would hand memcpy overlapping ranges, which is undefined.
    if (!d || !s || d == s) return;
    // targetSurface through the words after scaleZ, and tone through the words after work.
    auto* db = reinterpret_cast<unsigned char*>(d);
    const auto* sb = reinterpret_cast<const unsigned char*>(s);
    // Two ranges are copied, bytes 0 to 91 and 112 to 155. The target therefore keeps its own
    // visibility, effect block, script position, message state and visibility stack, and its task
    // runs on undisturbed. A field moved across these borders in CharRec changes what is copied.
    std::memcpy(db, sb, offsetof(CharRec, shown));
    std::memcpy(db + offsetof(CharRec, tone), sb + offsetof(CharRec, tone),
                offsetof(CharRec, moduleName) - offsetof(CharRec, tone));
}

void CmdCCopyReg(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    const CharRec* r = SCRcharAt(SCRargInt(c, -1));
    // The command fills 34 variables in a row, 23 + 11, so the last one, var + 33, must exist or
    // nothing is written.
    if (!r || var < 0 || var + 33 >= kVarCount) return;
    int32_t words[62];
    // The 62 words are the whole 248-byte record. Floats arrive as their bit patterns, so a scale
    // of 1.0 is stored as 1065353216.
    std::memcpy(words, r, sizeof words);
    // Words 0-22 (targetSurface to the reserved three), then 28-39 (tone to the reserved two).
    int32_t v = var;
    for (int32_t i = 0; i < 23; ++i) SCRsetVar(v++, words[i]);
    // The skipped words leave no gap in the variables: word 28 lands in var + 23 and word 38 in
    // var + 33.
    for (int32_t i = 28; i < 39; ++i) SCRsetVar(v++, words[i]);
}

// Applies an operation to one of the four work registers, in place. A negative n means the
// executing task.
void CmdCWrk(ArgCursor& c) {
    if (inert()) return;
    int32_t n = SCRargInt(c, -1);
    const int32_t reg = SCRargInt(c, 0), value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (n < 0) n = gScript.curTaskNo;
    CharRec* r = SCRcharAt(n);
    if (!r || reg < 0 || reg > 3) return;
    registerOp(r->work[reg], value, op);
}

// Locals are reached only through get and set here, so the operation works on a copy that is then
// written back. With a code that stores into a variable, the write-back puts the same value in
// place. Unlike CWrk it does not ask whether a record for n exists.
void CmdCLWrk(ArgCursor& c) {
    if (inert()) return;
    int32_t n = SCRargInt(c, -1);
    const int32_t index = SCRargInt(c, 0), value = SCRargInt(c, 0), op = SCRargInt(c, 0);
    if (n < 0) n = gScript.curTaskNo;
    if (n > kMainTask || index < 0 || index >= kLocalCount) return;
    int32_t r = SCRgetLocal(n, index);
    registerOp(r, value, op);
    SCRsetLocal(n, index, r);
}

void CmdCAdjMsg(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = SCRcharAt(SCRargInt(c, -1));
    const int32_t cx = SCRargInt(c, 0), cy = SCRargInt(c, 0);
    if (!r) return;
    // Double-resolution text doubles the offsets too, unless text is drawn at normal size.
    const int32_t f = gTextQuality != 0 ? 1 : 2;
    // Scales the source position about (cx, cy): with cx 100, srcX 130 and f 2 it becomes 100 + 30
    // * 2 = 160. With f 1 the position stays put, while width and height double either way.
    r->srcX = gsx::wrapAdd(cx, gsx::wrapMul(gsx::wrapSub(r->srcX, cx), f));
    r->srcY = gsx::wrapAdd(cy, gsx::wrapMul(gsx::wrapSub(r->srcY, cy), f));
    r->srcW = gsx::wrapMul(r->srcW, 2);
    r->srcH = gsx::wrapMul(r->srcH, 2);
}

void CmdWrite(ArgCursor& c) {
    if (inert()) return;
    const int32_t surface = SCRargInt(c, 1001), n = SCRargInt(c, -1);
    DXGLdrawLayer(surface, n, nullptr);
}

// Hides every sprite and marks each one changed, even those already hidden, then fills the back
// page with 0. The saved visibility stacks are left alone, so a later CShowGroup can still restore
// from them.
void CmdDispOff(ArgCursor&) {
    if (inert()) return;
    for (int32_t n = 0; n < kMainTask; ++n)
        if (CharRec* r = SCRcharAt(n)) r->shown = 0, r->changed = 1;
    DXGLfillRect(kBackPageSurf, nullptr, 0);
}

void CmdScreenPos(ArgCursor& c) {
    if (inert()) return;
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    DXGLsetScreenShake(x, y);
}

// Bound to a handler that reads no arguments and has no effect.
void CmdScreenClip(ArgCursor&) {}

void CmdMChkChr(ArgCursor& c) {
    if (inert()) return;
    const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1);
    SCRsetVar(var, int32_t(CHRhitTest(n)));
}

// Waits only while framePresented is 0; otherwise the script goes straight on.
void CmdRedrawWait(ArgCursor&) {
    if (inert()) return;
    if (gPlatform.framePresented == 0) wait();
}

// The argument says whether the overlay is on, while the state holds whether it is hidden, hence
// the inversion: 0 hides it and any other value shows it. The full redraw is requested even if
// nothing changed.
void CmdOvlCtrl(ArgCursor& c) {
    const int32_t on = SCRargInt(c, 1);
    gGraphics.draw.overlayHidden = on == 0 ? 1 : 0;
    gGraphics.draw.redrawAll = 1;
}

void CmdRedrawAll(ArgCursor&) { gGraphics.draw.redrawAll = 1; }

// The value stays in force until the command runs again; the fallback of 0 clears it.
void CmdForceNoDraw(ArgCursor& c) { gGraphics.draw.noDraw = SCRargInt(c, 0); }

}  // namespace

// Both coordinates come from one input view, so they belong to the same mouse reading.
uint32_t CHRhitTest(int32_t n) {
    const ScrInputView in = SCRinputView();
    return CHRhitTestAt(n, in.mouseX, in.mouseY);
}

void CHRbindScreenCommands() {
    SCRbindHandler("CCopy", CmdCCopy);
    SCRbindHandler("CCopyReg", CmdCCopyReg);
    SCRbindHandler("CWrk", CmdCWrk);
    SCRbindHandler("CLWrk", CmdCLWrk);
    SCRbindHandler("CAdjMsg", CmdCAdjMsg);
    SCRbindHandler("Write", CmdWrite);
    SCRbindHandler("DispOff", CmdDispOff);
    SCRbindHandler("ScreenPos", CmdScreenPos);
    SCRbindHandler("ScreenClip", CmdScreenClip);
    SCRbindHandler("MChkChr", CmdMChkChr);
    SCRbindHandler("RedrawWait", CmdRedrawWait);
    SCRbindHandler("OvlCtrl", CmdOvlCtrl);
    SCRbindHandler("RedrawAll", CmdRedrawAll);
    SCRbindHandler("ForceNoDraw", CmdForceNoDraw);
}
