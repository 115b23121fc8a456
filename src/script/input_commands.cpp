// The script handlers of the Key, Mouse and cursor commands. Each does nothing while the
// task being replayed is the one running.
#include "script/input_commands.h"

#include "platform/input/cursor.h"
#include "platform/input/key_commands.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/handlers.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {


void CmdKeyJump(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Unsigned, so that the top bit is an ordinary mask bit.
    const uint32_t mask = uint32_t(SCRargInt(c));
    const int32_t kind = SCRargInt(c);
    // The label argument is next: the jump command takes it from here.
    if (INPkeyJumpDue(mask, kind)) CmdJump(c);
    else SCRprobeNext(c, 'l');
}

void CmdKeyStsGet(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t kind = SCRargInt(c);
    // The fallback is -1 and not 0, because 0 is a real variable index.
    const int32_t var = SCRargInt(c, -1);
    SCRsetVar(var, int32_t(INPkeyStsGet(kind)));
}

void CmdKeyStsSet(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Each argument is read in a statement of its own: the reads advance one cursor, and C++
    // leaves the evaluation order of call arguments open.
    const int32_t kind = SCRargInt(c);
    const int32_t value = SCRargInt(c);
    const int32_t op = SCRargInt(c);
    INPkeyStsSet(kind, uint32_t(value), op);
}

void CmdKeyMouse(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    INPkeyMouse(SCRargInt(c));
}

void CmdKeyReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    INPkeyReset();
}

void CmdMouse(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t value = SCRargInt(c);
    char file[260] = {};
    // Asked before the read, so that a missing file goes on as a null pointer and not as an empty
    // name.
    const bool hasFile = SCRhasArg(c);
    if (hasFile) SCRgetStr(c, file);
    INPmouseCmd(value, hasFile ? file : nullptr);
}

void CmdMPos(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t x = SCRargInt(c), y = SCRargInt(c);
    INPmPos(x, y);
}

void CmdMClip(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Declarators are evaluated left to right, which keeps the reads in script order.
    const int32_t x = SCRargInt(c), y = SCRargInt(c), w = SCRargInt(c), h = SCRargInt(c);
    INPmClip(x, y, w, h);
}

void CmdMouseReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    INPmouseReset();
}

void CmdCurCtrl(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    // Still has to be read, to bring the cursor to the sub-command.
    SCRargInt(c);  // not used
    const int32_t sub = SCRargSub(c);
    // This sub-command takes a file name, so it goes on with an empty number list; the others take
    // numbers and a null file.
    if (sub == 0x101) {
        char file[260] = {};
        SCRgetStr(c, file);
        INPcurCtrl(sub, {}, file);
        return;
    }
    // At most ten numbers are read. The span covers only those given, so three arguments arrive as
    // a span of three and an omitted one can be told from a zero.
    int32_t args[10] = {};
    size_t n = 0;
    while (n < 10 && SCRhasArg(c)) args[n++] = SCRargInt(c);
    INPcurCtrl(sub, std::span<const int32_t>(args, n), nullptr);
}

}  // namespace

// The handlers are local to this file, so binding them by command name is how the interpreter gets
// to them.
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
