// The script handlers of the Key, Mouse and cursor commands, bound when the input devices
// are created. Each does nothing while the task being replayed is the one running.
#include "platform/input_commands.h"

#include "platform/cursor.h"
#include "platform/key_commands.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/handlers.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

// Each call takes the next argument from the cursor, so the order of calls in a handler is the
// argument order of its command. The preset stands when SCRgetInt leaves v alone.
int32_t getInt(ArgCursor& c, int32_t preset = 0) {
    int32_t v = preset;
    SCRgetInt(c, v);
    return v;
}

void CmdKeyJump(ArgCursor& c) {
    // The guard runs before any argument is read, here and in the other handlers, so a guarded
    // call leaves the cursor where it was.
    if (SCRreplayGuarded()) return;
    const uint32_t mask = uint32_t(getInt(c));
    const int32_t kind = getInt(c);
    // The label argument is next: the jump command takes it from here.
    if (INPkeyJumpDue(mask, kind)) CmdJump(c);
}

void CmdKeyStsGet(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t kind = getInt(c);
    // The preset of -1 keeps a missing variable number apart from an explicit 0.
    const int32_t var = getInt(c, -1);
    // The bits are kept as they are, so a word with button 31 set reaches the script as a negative
    // number.
    SCRsetVar(var, int32_t(INPkeyStsGet(kind)));
}

void CmdKeyStsSet(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t kind = getInt(c);
    const int32_t value = getInt(c);
    const int32_t op = getInt(c);
    INPkeyStsSet(kind, uint32_t(value), op);
}

void CmdKeyMouse(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    INPkeyMouse(getInt(c));
}

void CmdKeyReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    INPkeyReset();
}

void CmdMouse(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t value = getInt(c);
    char file[260] = {};
    const bool hasFile = SCRhasArg(c);
    if (hasFile) SCRgetStr(c, file);
    // A null pointer tells an omitted file from an empty name. The buffer is local, so the pointer
    // is good only during the call.
    INPmouseCmd(value, hasFile ? file : nullptr);
}

void CmdMPos(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Declarators are evaluated left to right. Passing the getInt calls straight to INPmPos would
    // leave their order unspecified and could swap x and y.
    const int32_t x = getInt(c), y = getInt(c);
    INPmPos(x, y);
}

void CmdMClip(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t x = getInt(c), y = getInt(c), w = getInt(c), h = getInt(c);
    INPmClip(x, y, w, h);
}

void CmdMouseReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    INPmouseReset();
}

void CmdCurCtrl(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // The call must stay: it moves the cursor past the first argument, so that sub is read from
    // the second.
    getInt(c);  // not used
    const int32_t sub = getInt(c);
    if (sub == 0x101) {
        char file[260] = {};
        SCRgetStr(c, file);
        INPcurCtrl(sub, {}, file);
        return;
    }
    // n counts the arguments actually given, so the span has no padding zeros: three numbers after
    // sub make a span of 3. Anything past ten is left unread.
    int32_t args[10] = {};
    size_t n = 0;
    while (n < 10 && SCRhasArg(c)) args[n++] = getInt(c);
    INPcurCtrl(sub, std::span<const int32_t>(args, n), nullptr);
}

}  // namespace

void INPbindCommands() {
    SCRbindHandler("KeyJump", CmdKeyJump);
    SCRbindHandler("KeyStsGet", CmdKeyStsGet);
    SCRbindHandler("KeyStsSet", CmdKeyStsSet);
    SCRbindHandler("KeyMouse", CmdKeyMouse);
    SCRbindHandler("KeyReset", CmdKeyReset);
    SCRbindHandler("Mouse", CmdMouse);
    SCRbindHandler("MPos", CmdMPos);
    SCRbindHandler("MClip", CmdMClip);
    SCRbindHandler("MouseReset", CmdMouseReset);
    SCRbindHandler("CurCtrl", CmdCurCtrl);
}
