// Each handler reads all its arguments, then does nothing while the running task is the one
// the message replay replays; results go only into variables.
#include "sound/sound_commands.h"

#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/music.h"
#include "sound/sound_manager.h"
#include "sound/sys_voice.h"

namespace {


// The arguments that PcmPlay and PcmLPlay have in common, held together so that both commands read
// them in the same order with the same defaults.
struct PlayArgs {
    int32_t channel;
    char name[260];
    int32_t loopStart, loopEnd, left, right;
};

// The cursor moves with each read, so these statements must stay in script order. A missing
// channel becomes -1, which the sound manager refuses; missing loop points become -1, which means
// no loop; missing levels become 100, the full percentage before the master is applied.
PlayArgs getPlayArgs(ArgCursor& c) {
    PlayArgs a{};
    a.channel = SCRargInt(c, -1);
    SCRgetStr(c, a.name);
    a.loopStart = SCRargInt(c, -1);
    a.loopEnd = SCRargInt(c, -1);
    a.left = SCRargInt(c, 100);
    a.right = SCRargInt(c, 100);
    return a;
}

}  // namespace

void CmdSndInit(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    SNDcmdSndInit();
}

void CmdConfig(ArgCursor& c) {
    // Declarators in one declaration are evaluated left to right, so the cursor is read in order.
    // Reads written directly as call arguments would have no fixed order.
    const int32_t mode = SCRargInt(c), ignored = SCRargInt(c), pv = SCRargInt(c, -1), ps = SCRargInt(c, -1),
                  pm = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    SNDsetFormatLevels(mode, ignored, pv, ps, pm);
}

void CmdPcmPlay(ArgCursor& c) {
    const PlayArgs a = getPlayArgs(c);
    if (SCRreplayGuarded()) return;
    SNDplayPcm(a.name, a.channel, a.loopStart, a.loopEnd, a.left, a.right);
}

void CmdPcmLoad(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1);
    char name[260] = {};
    SCRgetStr(c, name);
    if (SCRreplayGuarded()) return;
    SNDloadPcm(name, ch);
}

void CmdPcmLPlay(ArgCursor& c) {
    const PlayArgs a = getPlayArgs(c);
    if (SCRreplayGuarded()) return;
    SNDplayLoadedPcm(a.name, a.channel, a.loopStart, a.loopEnd, a.left, a.right);
}

void CmdPcmStop(ArgCursor& c) {
    // Without an argument nothing is named: no channel, no "all".
    const int32_t ch = SCRargInt(c, 32);
    if (SCRreplayGuarded()) return;
    // The default 32 is not negative, so it goes to SNDstopChannel, whose range check refuses it.
    // A default of -1 would stop every channel.
    SNDcmdPcmStop(ch);
}

void CmdPcmVol(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1), l = SCRargInt(c, 100), r = SCRargInt(c, 100), mode = SCRargInt(c);
    if (SCRreplayGuarded()) return;
    SNDsetChannelVolume(ch, l, r, mode);
}

void CmdPcmGetPos(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1), var = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    // A missing channel is -1, for which the call returns without writing the variable.
    SNDcmdPcmGetPos(ch, var);
}

void CmdSeMVol(ArgCursor& c) {
    const int32_t l = SCRargInt(c, 100), r = SCRargInt(c, 100);
    if (SCRreplayGuarded()) return;
    SNDsetSeMaster(l, r);
}

void CmdVoiceMVol(ArgCursor& c) {
    const int32_t l = SCRargInt(c, 100), r = SCRargInt(c, 100);
    if (SCRreplayGuarded()) return;
    SNDsetVoiceMaster(l, r);
}

void CmdBgmMVol(ArgCursor& c) {
    const int32_t l = SCRargInt(c, 100), r = SCRargInt(c, 100);
    if (SCRreplayGuarded()) return;
    SNDsetBgmMaster(l, r);
}

// The first argument picks the action. The others are read inside each case, because their number
// and order differ from one action to the next.
void CmdSysVoice(ArgCursor& c) {
    const int32_t sub = SCRargInt(c, -1);
    if (SCRreplayGuarded()) return;
    switch (sub) {
        case 0: SNDclearSysVoices(); break;
        case 1: {
            const int32_t group = SCRargInt(c), entry = SCRargInt(c), weight = SCRargInt(c), flags = SCRargInt(c);
            char name[260] = {};
            // The name comes last in the script, after the four numbers, so it is read after them.
            SCRgetStr(c, name);
            SNDdefineSysVoice(group, entry, weight, flags, name);
            break;
        }
        case 16: {
            const int32_t ch = SCRargInt(c, -1), group = SCRargInt(c), choice = SCRargInt(c), var = SCRargInt(c, -1);
            SCRsetVar(var, SNDplaySysVoice(ch, group, choice));
            break;
        }
        case 17: {
            const int32_t var = SCRargInt(c, -1);
            // The value is dropped, but the read still moves the cursor past the argument.
            SCRargInt(c);  // a channel, read and unused
            SCRsetVar(var, SNDisChannel7Playing(0));
            break;
        }
        default: break;
    }
}

// Ties the script's command names to the handlers above and then lets the music code bind its own.
// The strings are what the command table is given, so they must match the script language exactly.
void SNDbindCommands() {
    SCRbindHandler("SndInit", CmdSndInit);
    SCRbindHandler("Config", CmdConfig);
    SCRbindHandler("PcmPlay", CmdPcmPlay);
    SCRbindHandler("PcmLoad", CmdPcmLoad);
    SCRbindHandler("PcmLPlay", CmdPcmLPlay);
    SCRbindHandler("PcmStop", CmdPcmStop);
    SCRbindHandler("PcmVol", CmdPcmVol);
    SCRbindHandler("PcmGetPos", CmdPcmGetPos);
    SCRbindHandler("SeMVol", CmdSeMVol);
    SCRbindHandler("VoiceMVol", CmdVoiceMVol);
    SCRbindHandler("BgmMVol", CmdBgmMVol);
    SCRbindHandler("SysVoice", CmdSysVoice);
    SNDbindMusicCommands();
}
