// GameEnd, MsgBox and WinMenu.
#include <string>

#include "common/cp932.h"
#include "common/i18n.h"
#include "engine/system_commands.h"
#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {


// "\n" and "\N" break lines, "\\" is a backslash; before any other character the backslash
// goes and the character stays.
std::string boxText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // Stepping by whole characters matters because the second byte of a CP932 double-byte
        // character can be 0x5C, the backslash code; only a one-byte match counts as an escape.
        const size_t n = gsx::charLen(s, i);
        if (n == 1 && s[i] == '\\') {
            // A lone backslash at the end of the text is dropped.
            if (i + 1 >= s.size()) break;
            const char e = s[i + 1];
            const size_t m = gsx::charLen(s, i + 1);
            if (e == 'n' || e == 'N') out += '\n';
            else out.append(s.substr(i + 1, m));
            // Skips the backslash and the full character after it, which may be two bytes long.
            i += m + 1;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

// Ends the game by setting kVarGameEnd and the wait flag, after an optional confirmation.
void CmdGameEnd(ArgCursor& c) {
    const int32_t confirm = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    // Once the end is already requested, the script is only put back to waiting and the question
    // is not asked again.
    if (SCRgetVar(kVarGameEnd) != 0) {
        gScript.vmFlags |= kVmWait;
        return;
    }
    // Answer 1 is OK; any other answer leaves the variable and the wait flag alone, so the script
    // carries on.
    if (confirm != 0 && SYSmessageBox(gsx::trCp932("The game will end.\nAre you sure?\n"), gPlatform.appTitle,
                                      MB_OKCANCEL | MB_ICONWARNING) != 1)
        return;
    SCRsetVar(kVarGameEnd, 1);
    gScript.vmFlags |= kVmWait;
}

// The style packs three choices: icon in the low byte, buttons in the next, default button in the
// third. 0x010301 gives an information icon, Yes and No, with the second button as default.
// Unlisted values keep the plain OK box, no icon or the first button.
void CmdMsgBox(ArgCursor& c) {
    const int32_t style = SCRargInt(c, 0);
    const int32_t textVar = SCRargInt(c, -1);
    const int32_t resultVar = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    uint32_t type = MB_OK;
    switch (style & 0xFF) {
        case 1:
        case 2: type |= MB_ICONINFORMATION; break;
        case 3: type |= MB_ICONWARNING; break;
        default: break;
    }
    switch ((style >> 8) & 0xFF) {
        case 2: type |= MB_OKCANCEL; break;
        case 3: type |= MB_YESNO; break;
        case 4: type |= MB_YESNOCANCEL; break;
        default: break;
    }
    switch ((style >> 16) & 0xFF) {
        case 1: type |= MB_DEFBUTTON2; break;
        case 2: type |= MB_DEFBUTTON3; break;
        default: break;
    }
    char raw[1024];  // a box shows at most 1,023 bytes of text, cut by whole characters
    gsx::copyText(raw, SCRvarString(textVar));
    // Escapes are expanded after the cut, which cannot lengthen the text since each one shrinks.
    const int32_t answer = SYSmessageBox(boxText(raw), gPlatform.appTitle, type);
    int32_t result = 0;
    // The answers are the Windows button numbers for OK, Cancel, Yes and No. They become 1 to 4 in
    // the top byte, so Yes stores 0x3000000; anything else stores 0.
    switch (answer) {
        case 1: result = 0x1000000; break;
        case 2: result = 0x2000000; break;
        case 6: result = 0x3000000; break;
        case 7: result = 0x4000000; break;
        default: break;
    }
    SCRsetVar(resultVar, result);
}

// The window here has no system menu: the arguments are read and nothing happens.
void CmdWinMenu(ArgCursor& c) {
    for (int32_t i = 0; i < 9; ++i) SCRargInt(c, 0);
}

// Ties the script command names to their handlers, CfgCtrl included, though its handler is defined
// in config_ctrl.cpp.
void ENGbindSystemCommands() {
    SCRbindHandler("GameEnd", CmdGameEnd);
    SCRbindHandler("MsgBox", CmdMsgBox);
    SCRbindHandler("WinMenu", CmdWinMenu);
    SCRbindHandler("CfgCtrl", CmdCfgCtrl);
}
