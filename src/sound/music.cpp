// The music cores: one current piece, Ogg stream, WAV buffer, or a MID or DA piece that is
// only recorded (no player for those), falling from one to the next when a step fails.
#include "platform/files/file_asks.h"
#include "sound/music.h"

#include <algorithm>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/path.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/dsl.h"
#include "sound/sound_hooks.h"
#include "sound/stream_manager.h"
#include "sound/sound_state.h"


// The clamp keeps the index inside the five records, whatever format holds.
int32_t SNDmusicChannel() { return gSound.music.records[size_t(std::clamp(gSound.music.format, 0, 4))].channel; }

// The extension of the current path, not the format, decides which player is stopped. With no
// music the path is empty, no player is called and kSndNone is returned, so a stop is allowed at
// any time.
int32_t SNDstopMusic(int32_t) {
    const std::string_view ext = gsx::extensionOf(gSound.music.path);
    int32_t stopped = kSndNone;
    if (gsx::equalsNoCase(ext, "ogg")) {
        DSLstreamStop(gSound.music.records[kSndOgg].channel);
        stopped = kSndOgg;
    } else if (gsx::equalsNoCase(ext, "WAV")) {
        DSLstop(gSound.music.records[kSndWave].channel);
        stopped = kSndWave;
    } else if (gsx::equalsNoCase(ext, "MID")) {
        stopped = kSndMidi;
    } else if (gsx::equalsNoCase(ext, "DA")) {
        stopped = kSndDA;
    }
    gSound.music.path[0] = 0;
    gSound.music.format = kSndNone;
    // Only the record of the stopped form is cleared; the records of the other forms keep their
    // values.
    gSound.music.records[size_t(stopped)] = {};
    gSound.music.fileKey = 0;
    gSound.music.kind = 0;
    std::fill(std::begin(gSound.music.params), std::end(gSound.music.params), 0);
    gSound.music.fileName[0] = 0;
    return stopped;
}

// Works on the record of the current format. A MID or DA piece has no player, so for those only
// the request and the saved parameters are handled.
int32_t SNDsetMusicVolume(int32_t ch, int32_t left, int32_t right, int32_t mode) {
    const int32_t format = std::clamp(gSound.music.format, 0, 4);
    SndPlayRecord& rec = gSound.music.records[size_t(format)];
    const auto [l, r] = SNDvolumeRequest(ch, gSound.music.path, rec, left, right, mode);
    if (format == kSndWave) {
        const int32_t c = gSound.music.records[kSndWave].channel;
        // The wave channel takes one volume and a pan, so the louder side becomes the volume and
        // the difference the pan: l = 80 and r = 50 give volume 80 and pan -30.
        DSLsetVolume(c, std::max(l, r));
        DSLsetPan(c, gsx::wrapSub(r, l));
    } else if (format == kSndOgg) {
        DSLstreamSetLR(gSound.music.records[kSndOgg].channel, l, r);
    }
    // Places 3 and 4 are where musicCore puts left and right. Without a file key the parameters
    // stay zero, as musicCore left them.
    if (mode < 0 && gSound.music.fileKey != 0) {
        gSound.music.params[3] = rec.left;
        gSound.music.params[4] = rec.right;
    }
    return 1;
}

namespace {

// Load opens a piece without starting it, PlayLoaded starts without opening, Play does both.
enum class Core { Load, PlayLoaded, Play };

bool validChannel(int32_t ch) { return ch >= 0 && ch < 32; }

// The form must match as well as the path, which is compared without regard to case.
bool isCurrent(int32_t t, const char* path) {
    return gSound.music.format == t && gSound.music.path[0] != 0 && gsx::equalsNoCase(gSound.music.path, path);
}

// Walks t down from Ogg through WAV, MID and DA to none, changing the extension in p to match.
// Each step tests t and the level, so a form whose level is too low is recorded but not played: an
// Ogg at level 3 passes all four steps untouched. At level 4 an Ogg that will not open is tried as
// WAV; if that fails too, it goes through MID and DA and ends as kSndNone.
int32_t musicCore(Core core, std::string_view name, int32_t ch, int32_t ls, int32_t le, int32_t left, int32_t right) {
    if (core == Core::Play && name.empty()) return 0;
    FPKasked(FileAsk::Music, name);
    const int32_t level = gSound.formatLevels.music;
    char p[260];
    int32_t t = SNDresolveSound(name, level, p);
    // Returns before any stop, so a name that does not resolve leaves the current music playing.
    if (t == kSndNone) return 0;
    // The scaled values go to the players only; the record and the parameters below keep left and
    // right as they were asked for.
    const int32_t l = SNDscale(gSound.masterVolumes[4], left), r = SNDscale(gSound.masterVolumes[5], right);
    // The piece already playing in this form keeps playing; only the record changes.
    bool done = core == Core::Play && isCurrent(t, p);
    if (!done && t == kSndOgg && level >= 4) {
        // The old piece stops before the new one is tried, so it stays silent even when every form
        // of the new one fails.
        SNDstopMusic(0);
        if (core == Core::Load) done = DSLstreamOpen(ch, p) == 1;
        else if (core == Core::PlayLoaded) done = DSLstreamPlay(ch, p, ls, le, l, r) == 1;
        else done = DSLstreamOpen(ch, p) == 1 && DSLstreamPlay(ch, p, ls, le, l, r) == 1;
        if (!done) {
            SNDreplaceExt(p, "WAV");
            t = kSndWave;
            done = core == Core::Play && isCurrent(t, p);
        }
    }
    if (!done && t == kSndWave && level >= 3) {
        SNDstopMusic(0);
        if (core == Core::Load) done = DSLloadTable(ch, p) == 1;
        else if (core == Core::PlayLoaded) done = SNDstartWave(ch, ls, le, l, r);
        else done = DSLloadTable(ch, p) == 1 && SNDstartWave(ch, ls, le, l, r);
        if (!done) {
            SNDreplaceExt(p, "MID");
            t = kSndMidi;
            done = core == Core::Play && isCurrent(t, p);
        }
    }
    // Nothing can play a MID, so from level 2 up it passes straight on to DA; below that it stays
    // recorded as MID.
    if (!done && t == kSndMidi && level >= 2) {
        SNDstopMusic(0);
        SNDreplaceExt(p, "DA");
        t = kSndDA;
        done = core == Core::Play && isCurrent(t, p);
    }
    if (!done && t == kSndDA && level >= 1) {
        SNDstopMusic(0);
        SNDreplaceExt(p, "");
        t = kSndNone;
    }
    // SNDstopMusic emptied path and format, so both are written again here, also when t has come
    // down to kSndNone.
    gsx::copyText(gSound.music.path, p);
    gSound.music.format = t;
    SndPlayRecord& rec = gSound.music.records[size_t(t)];
    // A load knows only the channel; loop points and volumes in the record stay as they are until
    // a play sets them.
    if (core == Core::Load) rec.channel = ch;
    else rec = {ch, ls, le, left, right};
    const int32_t key = gSoundHooks.musicFileKey(p, gSound.music.fileName);
    if (key != 0) {
        gSound.music.fileKey = key;
        gSound.music.kind = t;
        if (core == Core::Load) gSound.music.params[0] = ch;
        else {
            // The same order as the fields of the play record: channel, loop start, loop end,
            // left, right.
            const int32_t v[5] = {ch, ls, le, left, right};
            std::copy(v, v + 5, gSound.music.params);
        }
    } else {
        // A piece without a key must not keep the key, parameters or name of the one before it.
        gSound.music.fileKey = gSound.music.kind = 0;
        std::fill(std::begin(gSound.music.params), std::end(gSound.music.params), 0);
        gSound.music.fileName[0] = 0;
    }
    return t;
}

struct MusicArgs {
    int32_t channel;
    std::string name;
    int32_t loopStart, loopEnd, left, right;
};

// Each call takes the next argument from the cursor, so the order of these lines is the order in
// the script.
MusicArgs playArgs(ArgCursor& c) {
    MusicArgs a;
    a.channel = SCRargInt(c, -1);
    a.name = SCRargStr(c);
    a.loopStart = SCRargInt(c, -1);
    a.loopEnd = SCRargInt(c, -1);
    a.left = SCRargInt(c, 100);
    a.right = SCRargInt(c, 100);
    return a;
}

// The arguments are read before the guard, so the cursor moves past them even when the command
// does nothing. Loop points are passed on only if the piece ended up as Ogg.
void CmdMLoad(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1);
    const std::string name = SCRargStr(c);
    const int32_t ls = SCRargInt(c, -2), le = SCRargInt(c, -2);
    if (SCRreplayGuarded() || !validChannel(ch)) return;
    SNDloadMusic(name, ch);
    if (gSound.music.format == kSndOgg) DSLstreamSetLoop(ch, ls, le);
}

void CmdMLPlay(ArgCursor& c) {
    const MusicArgs a = playArgs(c);
    if (SCRreplayGuarded() || !validChannel(a.channel)) return;
    SNDplayLoadedMusic(a.name, a.channel, a.loopStart, a.loopEnd, a.left, a.right);
}

void CmdMPlay(ArgCursor& c) {
    const MusicArgs a = playArgs(c);
    if (SCRreplayGuarded() || !validChannel(a.channel)) return;
    SNDplayMusic(a.name, a.channel, a.loopStart, a.loopEnd, a.left, a.right);
}

// The argument is read to move the cursor on, but its value is not used.
void CmdMStop(ArgCursor& c) {
    SCRargInt(c, 0);
    if (!SCRreplayGuarded()) SNDstopMusic(0);
}

void CmdMVol(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1), l = SCRargInt(c, 100), r = SCRargInt(c, 100), mode = SCRargInt(c, 0);
    if (SCRreplayGuarded() || !validChannel(ch)) return;
    SNDsetMusicVolume(ch, l, r, mode);
}

// The position is asked of the channel given, not of the one in the record. No music gives -1; a
// MID or DA piece leaves the variable unchanged.
void CmdMGetPos(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, -1), var = SCRargInt(c, -1);
    if (SCRreplayGuarded() || !validChannel(ch) || var < 0 || var >= kVarCount) return;
    switch (gSound.music.format) {
        case kSndNone: SCRsetVar(var, -1); break;
        case kSndWave: SCRsetVar(var, DSLgetPosition(ch)); break;
        case kSndOgg: SCRsetVar(var, DSLstreamGetPos(ch)); break;
        default: break;
    }
}

}  // namespace

// The zeros fill the places of loop points and volumes, which a load neither plays with nor
// records.
int32_t SNDloadMusic(std::string_view name, int32_t ch) { return musicCore(Core::Load, name, ch, 0, 0, 0, 0); }

int32_t SNDplayLoadedMusic(std::string_view name, int32_t ch, int32_t ls, int32_t le, int32_t left, int32_t right) {
    return musicCore(Core::PlayLoaded, name, ch, ls, le, left, right);
}

int32_t SNDplayMusic(std::string_view name, int32_t ch, int32_t ls, int32_t le, int32_t left, int32_t right) {
    return musicCore(Core::Play, name, ch, ls, le, left, right);
}

void SNDbindMusicCommands() {
    SCRbindHandler("MLoad", CmdMLoad);
    SCRbindHandler("MLPlay", CmdMLPlay);
    SCRbindHandler("MPlay", CmdMPlay);
    SCRbindHandler("MStop", CmdMStop);
    SCRbindHandler("MVol", CmdMVol);
    SCRbindHandler("MGetPos", CmdMGetPos);
}
