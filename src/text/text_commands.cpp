/*
 * Registers the text command handlers under the names used by the script command table. The
 * handlers come from several headers of this room, and a new text command needs its own line in
 * TXTbindCommands.
 */
#include "text/text_commands.h"

#include "compositor/blt.h"
#include "graphics/shared_state.h"
#include "script/command_table.h"
#include "text/escapes.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/history_ctrl.h"
#include "text/msg_commands.h"
#include "text/palettes.h"
#include "text/speakers.h"
#include "text/text_draw.h"
#include "text/text_window.h"

void TXTbindCommands() {
    SCRbindHandler("FontCtrl", CmdFontCtrl);
    SCRbindHandler("TSet", CmdTSet);
    SCRbindHandler("VoiceChrSet", CmdVoiceChrSet);
    SCRbindHandler("VoiceChrGet", CmdVoiceChrGet);
    SCRbindHandler("VoiceInit", CmdVoiceInit);
    SCRbindHandler("SPrintf", CmdSPrintf);
    SCRbindHandler("HistoryCtrl", CmdHistoryCtrl);
}
