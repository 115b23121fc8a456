// The message-window commands: key masks, the hide list, the cursor-hide and text-quality
// words, and the extents, face and voice records.
#include "common/arith.h"
#include "compositor/blt.h"
#include "graphics/cursor_draw.h"
#include "graphics/graphics_state.h"
#include "graphics/shared_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/text_state.h"

namespace {

bool varInside(int32_t v) { return v >= 0 && v < kVarCount; }

// A number outside the variable table is dropped silently, so the -1 the get commands default to
// writes nothing.
void setVar(int32_t v, int32_t value) {
    if (varInside(v)) SCRsetVar(v, value);
}

// The common operation codes field by field; other codes copy the fields into the
// variables the values name.
void recordOp(int32_t* f, int32_t n, int32_t op, const int32_t* v) {
    // Each field is paired with the value at its own index. Under a copying code that value is a
    // variable number: {10, -1, 12, -1} sends fields 0 and 2 to variables 10 and 12 and skips the
    // other two.
    for (int32_t i = 0; i < n; ++i) {
        int32_t& r = f[i];
        const int32_t x = v[i];
        switch (op) {
            case 0: r = x; break;
            case 1: r |= x; break;
            case 2: r &= ~x; break;
            case 3: r &= x; break;
            case 4: r ^= x; break;
            case 16: r = gsx::wrapAdd(r, x); break;
            case 17: r = gsx::wrapSub(r, x); break;
            case 18:
            case 34: r = gsx::wrapMul(r, x); break;
            case 19: r = gsx::safeDiv(r, x); break;
            case 20: r = gsx::safeRem(r, x); break;
            case 35: r = int32_t(gsx::safeUDiv(uint32_t(r), uint32_t(x))); break;
            default: setVar(x, r); break;
        }
    }
}

// Bits 20-23 of a record id read as a signed 4-bit number: 1 selects the per-message records.
bool perMessage(int32_t id) {
    int32_t sel = (id >> 20) & 0xF;
    if (sel >= 8) sel -= 16;
    return sel == 1;
}

void CmdMsgKeySet(ArgCursor& c) {
    std::array<uint32_t, 9> m{};
    // Arguments are read before the replay check, here and in the commands below, so the cursor
    // has passed them even when the command then does nothing.
    for (uint32_t& v : m) v = uint32_t(SCRargInt(c, 0));
    if (SCRreplayGuarded()) return;
    // The nine values go to mask[1] to mask[9]; mask[0] is not touched.
    for (size_t i = 0; i < m.size(); ++i) gMsgKeyMasks.mask[i + 1] = m[i];
}

void CmdMsgKeySts(ArgCursor& c) {
    const uint32_t value = uint32_t(SCRargInt(c, 0));
    const int32_t op = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    uint32_t& s = gMsgKeyMasks.status;
    // With status 6, op 1 and value 1 give 7, and op 2 and value 2 give 4. For op 3 the value is
    // instead the number of the variable that receives the status.
    switch (op) {
        case 1: s |= value; break;
        case 2: s &= ~value; break;
        case 3: setVar(int32_t(value), int32_t(s)); break;
        default: s = value; break;
    }
}

void CmdMsgCSet(ArgCursor& c) {
    const int32_t object = SCRargInt(c, 0);
    const int32_t mode = SCRargInt(c, -1);
    if (SCRreplayGuarded() || gText.msgHideCount < 0 || gText.msgHideCount >= kMsgHideEntries) return;
    // A character is listed once. Adding it again keeps its first mode, so a new mode needs
    // MsgCReset first.
    for (int32_t i = 0; i < gText.msgHideCount; ++i)
        if (gText.msgHideList[size_t(i)].object == object) return;
    gText.msgHideList[size_t(gText.msgHideCount++)] = {object, mode};
}

void CmdMsgCReset(ArgCursor& c) {
    const int32_t object = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    // Only the list is emptied: characters already hidden stay so, and a later show no longer
    // reaches them.
    if (object == -1) {
        gText.msgHideCount = 0;
        return;
    }
    const int32_t n = gText.msgHideCount < kMsgHideEntries ? gText.msgHideCount : kMsgHideEntries;
    for (int32_t i = 0; i < n; ++i) {
        if (gText.msgHideList[size_t(i)].object != object) continue;
        // Closes the gap and keeps the order: removing 7 from 5, 7, 9 moves 9 into slot 1 and
        // leaves a count of 2. One match is enough because MsgCSet admits no duplicates.
        for (int32_t j = i; j + 1 < n; ++j) gText.msgHideList[size_t(j)] = gText.msgHideList[size_t(j + 1)];
        gText.msgHideCount = n - 1;
        return;
    }
}

void CmdMsgHideGet(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    if (!SCRreplayGuarded()) setVar(var, gMsgHidden);
}

// Only records the request; the characters change when TXTmsgHideUpdate next runs. 128 and 129 are
// the show and hide that leave the visibility stacks alone, and any value but these and 0 is a
// plain hide.
void CmdMsgHideSet(ArgCursor& c) {
    const int32_t v = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    if (v == 0) gText.msgShowRequest = 1;
    else if (v == 128) gText.msgShowRequest = 2;
    else if (v == 129) gText.msgHideRequest = 2;
    else gText.msgHideRequest = 1;
}

void CmdMsgHideUpd(ArgCursor&) {
    if (!SCRreplayGuarded()) TXTmsgHideUpdate();
}

// Runs without the replay check the other commands make. It drops the requests and the hidden
// state but does not touch the characters, their visibility stacks or the text quality.
void CmdMsgHideReset(ArgCursor&) {
    gText.msgHideCount = 0;
    gText.msgHideRequest = 0;
    gText.msgShowRequest = 0;
    gMsgHidden = 0;
    gCursorHide = 0;
    gGraphics.waitCursorDrawn = 0;
}

void CmdCurHideGet(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1);
    if (!SCRreplayGuarded()) setVar(var, int32_t(gCursorHide));
}

void CmdCurHideSet(ArgCursor& c) {
    const int32_t v = SCRargInt(c, 0);
    if (!SCRreplayGuarded()) gCursorHide = uint32_t(v);
}

void CmdMsgSmooth(ArgCursor& c) {
    const int32_t v = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    switch (v) {
        case 0:
        case 1:
            // The setting is kept in three places that must agree; noSmoothText holds it inverted,
            // so 1 is stored there as 0.
            SCRsetVar(kVarSmoothText, v);
            gMsgHooks.setGlobalValue(kGlobalValueSmoothText, v);
            gText.noSmoothText = 1 - v;
            break;
        // This is the same slot TXTmsgHideUpdate saves to, so a hide between 128 and 129 replaces
        // the saved quality.
        case 128: gText.textQualitySaved = gTextQuality; break;
        case 129: gTextQuality = gText.textQualitySaved; break;
        default: break;
    }
}

void CmdMsgRect(ArgCursor& c) {
    const int32_t id = SCRargInt(c, 0);
    const int32_t op = SCRargInt(c, 0);
    int32_t v[4] = {-1, -1, -1, -1};
    for (int32_t& x : v) SCRgetInt(c, x);
    if (SCRreplayGuarded()) return;
    // Bits 16-19 pick one of the two rectangles and the low 16 bits the message: 0x110005 is
    // rectangle 1 of message 5. The masks rule out negative values, so only the upper bounds need
    // a check.
    const int32_t k = (id >> 16) & 0xF, n = id & 0xFFFF;
    if (k > 1) return;
    TextExtents* e = &gText.msgRect;
    if (perMessage(id)) {
        if (n >= kMsgObjects) return;
        e = &gText.msgRectObj[size_t(n)];
    }
    RECT& r = e->r[k];
    // The edges pass through an array so that recordOp can treat them as plain fields; a copying
    // code writes them back unchanged.
    int32_t f[4] = {r.left, r.top, r.right, r.bottom};
    recordOp(f, 4, op, v);
    r = {f[0], f[1], f[2], f[3]};
}

void CmdMsgFace(ArgCursor& c) {
    // The id is read only to move the cursor on to the operation, since there is a single face
    // record.
    SCRargInt(c, 0);
    const int32_t op = SCRargInt(c, 0);
    int32_t v[2] = {-1, -1};
    for (int32_t& x : v) SCRgetInt(c, x);
    if (!SCRreplayGuarded()) recordOp(gText.msgFace.data(), 2, op, v);
}

void CmdMsgVoice(ArgCursor& c) {
    const int32_t id = SCRargInt(c, 0);
    const int32_t op = SCRargInt(c, 0);
    int32_t v[4] = {-1, -1, -1, -1};
    for (int32_t& x : v) SCRgetInt(c, x);
    if (SCRreplayGuarded()) return;
    std::array<int32_t, 4>* rec = &gText.msgVoice;
    // Unlike MsgRect, bits 16-19 of the id play no part here. A message number of 128 or more
    // leaves every record as it was.
    if (perMessage(id)) {
        const int32_t n = id & 0xFFFF;
        if (n >= kMsgObjects) return;
        rec = &gText.msgVoiceObj[size_t(n)];
    }
    recordOp(rec->data(), 4, op, v);
}

}  // namespace

// The handlers are local to this file, so scripts reach them only by the names bound here.
void TXTbindMsgWindowCommands() {
    SCRbindHandler("MsgKeySet", CmdMsgKeySet);
    SCRbindHandler("MsgKeySts", CmdMsgKeySts);
    SCRbindHandler("MsgCSet", CmdMsgCSet);
    SCRbindHandler("MsgCReset", CmdMsgCReset);
    SCRbindHandler("MsgHideGet", CmdMsgHideGet);
    SCRbindHandler("MsgHideSet", CmdMsgHideSet);
    SCRbindHandler("MsgHideUpd", CmdMsgHideUpd);
    SCRbindHandler("MsgHideReset", CmdMsgHideReset);
    SCRbindHandler("CurHideGet", CmdCurHideGet);
    SCRbindHandler("CurHideSet", CmdCurHideSet);
    SCRbindHandler("MsgSmooth", CmdMsgSmooth);
    SCRbindHandler("MsgRect", CmdMsgRect);
    SCRbindHandler("MsgFace", CmdMsgFace);
    SCRbindHandler("MsgVoice", CmdMsgVoice);
}
