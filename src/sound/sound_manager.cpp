/*
 * Turns a sound name into a file and then into sound on one of 32 channels, while gSound records
 * what each channel holds. The name decides the class, effect or voice, and with it the format
 * level and master volumes; startPcm resolves the name, tries the formats in turn and records the
 * outcome. Records keep the requested levels before the master is applied, so a later master
 * change can work them out again. Music has its own path and records in gSound.music, and is
 * reopened when its format level changes.
 */
#include "platform/files/file_asks.h"
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/path.h"
#include "platform/system/environment.h"
#include "script/asker.h"
#include "script/variables.h"
#include "sound/dsl.h"
#include "sound/music.h"
#include "sound/movie_layer.h"
#include "sound/shared_state.h"
#include "sound/sys_voice.h"
#include "sound/sound_files.h"
#include "sound/stream_manager.h"
#include "sound/sound_state.h"

namespace {

// Callers check this before using a channel number as an index; 32 itself is already outside.
bool validCh(int32_t ch) { return ch >= 0 && ch < 32; }

struct SoundClass {
    int32_t level;
    int32_t masterLeft, masterRight;
    uint32_t reportKind;
};

// The master volumes lie in left and right pairs: 0 and 1 for voices, 2 and 3 for effects, 4 and 5
// for music. A name that is not an effect counts as a voice, even an empty one.
SoundClass classOf(std::string_view name) {
    if (SNDisSoundEffect(name))
        return {gSound.formatLevels.soundEffect, gSound.masterVolumes[2], gSound.masterVolumes[3], 0x1000000};
    return {gSound.formatLevels.voice, gSound.masterVolumes[0], gSound.masterVolumes[1], 0x4000000};
}

bool hasFolder(std::string_view name) { return gsx::fileNameStart(name) > 0; }

// The comparison ignores case. An unknown or missing extension gives kSndNone, which callers treat
// as no sound.
int32_t typeOfExt(std::string_view ext) {
    if (gsx::equalsNoCase(ext, "ogg")) return kSndOgg;
    if (gsx::equalsNoCase(ext, "WAV")) return kSndWave;
    if (gsx::equalsNoCase(ext, "MID")) return kSndMidi;
    if (gsx::equalsNoCase(ext, "DA")) return kSndDA;
    return kSndNone;
}

// One attempt of the resolution: the path as it is when it has an extension and exists,
// else with "ogg", "WAV" and "MID" as the level allows.
bool attempt(std::string_view candidate, int32_t level, char (&path)[260]) {
    // Level 4 and above tries Ogg, WAV and MIDI, level 3 WAV and MIDI, level 2 MIDI alone, and
    // level 1 none of them; level 0 tries all three. An existing file named with its extension is
    // accepted before the level is looked at. On failure path holds the last candidate tried.
    gsx::copyText(path, candidate);
    if (!gsx::extensionOf(path).empty() && SNDfileExists(path)) return true;
    if (level == 0 || level >= 4) {
        SNDreplaceExt(path, "ogg");
        if (DSLstreamExists(path)) return true;
    }
    if (level == 0 || level >= 3) {
        SNDreplaceExt(path, "WAV");
        if (SNDfileExists(path)) return true;
    }
    if (level == 0 || level >= 2) {
        SNDreplaceExt(path, "MID");
        if (SNDfileExists(path)) return true;
    }
    return false;
}

// The device takes one volume and a pan, so the louder side becomes the volume and the difference
// the pan. Left 80 and right 50 give volume 80 and pan -30.
void applyLevels(int32_t ch, int32_t left, int32_t right) {
    DSLsetVolume(ch, std::max(left, right));
    DSLsetPan(ch, gsx::wrapSub(right, left));
}

// Prepares a loaded channel buffer for play: the counter wraps at its length, no counter
// loop, and the given loop points.
void prepareBuffer(int32_t ch, int32_t loopStart, int32_t loopEnd) {
    const DslChannel* c = DSLchannel(ch);
    // The length is wanted in frames, so bytes are divided by the frame size: 176400 bytes at 4
    // per frame make 44100. A channel without a format gives 0 instead of a division by zero.
    DSLsetWrapLength(ch, c && c->format.blockAlign ? int32_t(c->dataLength / c->format.blockAlign) : 0);
    DSLsetCounterLoop(ch, -1, -1);
    DSLsetLoopPoints(ch, loopStart, loopEnd);
}

// Decodes an Ogg file whole into the channel through a stream of the same number.
bool decodeOggToChannel(int32_t ch, std::string_view path) {
    const bool ok = DSLstreamOpen(ch, path) == 1 && DSLstreamDecodeToChannel(ch) == 1;
    // The stream is needed only for the decoding, so it is closed whether or not that worked; the
    // samples stay in the channel's buffer.
    DSLstreamClose(ch);
    return ok;
}

// The unplayable tail of the type chain: MID becomes DA, DA becomes nothing.
int32_t fallThroughUnplayable(int32_t t, int32_t level, int32_t ch, char (&path)[260]) {
    // The steps run one after the other, so at level 2 or more "a.MID" becomes "a.DA" and then "a"
    // in a single call, with type kSndNone. At level 0 neither step applies and the type comes
    // back unchanged.
    if (t == kSndMidi && level >= 2) {
        SNDstopChannel(ch);
        SNDreplaceExt(path, "DA");
        t = kSndDA;
    }
    if (t == kSndDA && level >= 1) {
        SNDstopChannel(ch);
        SNDreplaceExt(path, "");
        t = kSndNone;
    }
    return t;
}

std::string nameFromVariables() {
    // The name is held inline: at most 20 bytes, ended by a zero byte.
    char raw[kVarLoopSeNameVars * 4 + 1] = {};
    for (int32_t i = 0; i < kVarLoopSeNameVars; ++i) {
        const uint32_t v = uint32_t(SCRgetVar(kVarLoopSeName + i));
        // Each variable holds four characters, lowest byte first: 0x00004553 gives 'S', 'E' and
        // two zero bytes, so the name ends there.
        for (int32_t b = 0; b < 4; ++b) raw[i * 4 + b] = char((v >> (8 * b)) & 0xFF);
    }
    return std::string(raw, ::strnlen(raw, sizeof raw - 1));
}

// What a name resolved to when its sound went into a channel's buffer. Playing the loaded
// sound again under that name and level takes the file from here, without looking for it
// again, while the channel still records that sound: the menus play theirs on every move.
struct Resolved {
    char path[260];
    int32_t type;
};
// The given name and level are the key, and resolved is the answer kept for them. The entry counts
// only while recorded equals the name in the channel's state; an empty recorded means no entry.
struct LoadedName {
    char given[260];
    int32_t level;
    Resolved resolved;
    char recorded[260];
};
std::array<LoadedName, 32> gLoadedNames{};

}  // namespace

void SNDreplaceExt(char (&path)[260], std::string_view ext) {
    // The new name is built in a string of its own, because its source is the buffer being
    // overwritten. An empty extension leaves no dot behind.
    std::string s(gsx::withoutExtension(path));
    if (!ext.empty()) {
        s += '.';
        s += ext;
    }
    gsx::copyText(path, s);
}

// Levels are percentages of the master: master 80 and value 50 give 4000 / 100 = 40. Multiplying
// first keeps the precision that dividing first would lose.
int32_t SNDscale(int32_t master, int32_t value) { return gsx::safeDiv(gsx::wrapMul(master, value), 100); }

// Afterwards a play of a loaded sound has to resolve its name again.
void SNDforgetLoadedNames() { gLoadedNames = {}; }

// Only the file part counts, so "Sound\se01.ogg" is an effect while "SE\v01.ogg" is not. Any file
// name starting with these two letters matches, "Secret.ogg" included.
bool SNDisSoundEffect(std::string_view name) {
    const std::string_view file = gsx::fileNamePart(name);
    return file.size() >= 2 && (file[0] == 'S' || file[0] == 's') && (file[1] == 'E' || file[1] == 'e');
}

int32_t SNDresolveSound(std::string_view name, int32_t level, char (&path)[260]) {
    char given[260];
    gsx::copyText(given, name);
    const std::string_view n(given);
    bool found = false;
    // A bare name is looked for under Sound first and then as given; a name with a folder is tried
    // only as given.
    if (!hasFolder(n)) found = attempt(std::string("Sound\\") + std::string(n), level, path);
    if (!found) found = attempt(n, level, path);
    if (!found) {
        // An empty name fails without a report, since it names no sound that could be missing.
        if (!n.empty()) SYSdebugMissing("Sound Load Error", n, SCRaskedAt);
        path[0] = 0;
        return kSndNone;
    }
    return typeOfExt(gsx::extensionOf(path));
}

// Needs a buffer already loaded into the channel. Loop points and levels are set before the play
// call so that the sound starts with them; a loopStart of 0 or more turns looping on.
bool SNDstartWave(int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t l, int32_t r) {
    prepareBuffer(ch, loopStart, loopEnd);
    applyLevels(ch, l, r);
    return DSLplay(ch, loopStart >= 0 ? 1 : 0) == 1;
}

namespace {

bool startWave(int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t l, int32_t r) {
    return SNDstartWave(ch, loopStart, loopEnd, l, r);
}

// Records the name and format a channel now holds; its record of that format is returned.
SndPlayRecord& recordChannel(int32_t ch, const char* path, int32_t t) {
    SndChannelState& s = gSound.channels[size_t(ch)];
    gsx::copyText(s.name, path);
    s.format = t;
    return s.records[size_t(t)];
}

bool resolve(std::string_view name, int32_t level, Resolved& out) {
    out.type = SNDresolveSound(name, level, out.path);
    return out.type != kSndNone;
}

void rememberName(int32_t ch, std::string_view given, int32_t level, const Resolved& resolved) {
    LoadedName& l = gLoadedNames[size_t(ch)];
    const SndChannelState& s = gSound.channels[size_t(ch)];
    // Cleared first, so that an early return leaves no entry behind. Only the wave format leaves a
    // buffer to replay, and a name too long for the field is not kept, as a cut copy could not
    // match it.
    l.recorded[0] = 0;
    if (s.format != kSndWave || !s.name[0] || given.size() >= sizeof l.given) return;  // no buffer held
    gsx::copyText(l.given, given);
    l.level = level;
    l.resolved = resolved;
    gsx::copyText(l.recorded, s.name);
}

// Stopping the channel or loading another sound changes the state's name, which makes the entry
// stale without any call to clear it. A changed format level also forces a new search.
bool recallName(int32_t ch, std::string_view given, int32_t level, Resolved& out) {
    const LoadedName& l = gLoadedNames[size_t(ch)];
    const SndChannelState& s = gSound.channels[size_t(ch)];
    if (!l.recorded[0] || l.level != level || s.format != kSndWave || given != l.given ||
        std::strcmp(s.name, l.recorded) != 0)
        return false;
    out = l.resolved;
    return true;
}

}  // namespace

namespace {

// What a sound command does with the sound it names: loads and plays it, only loads it, or
// plays what a load left in the channel.
enum class PcmStart : uint8_t { Play, Load, PlayLoaded };

struct PcmRequest {
    PcmStart how = PcmStart::Play;
    int32_t loopStart = 0, loopEnd = 0, left = 0, right = 0;
};

// The sound's type as played or loaded, after the fallbacks from Ogg to WAV to MIDI; 0 when
// it is nowhere.
int32_t startPcm(std::string_view name, int32_t ch, const PcmRequest& q) {
    if (!validCh(ch)) return 0;
    FPKasked(FileAsk::Sound, name);
    const SoundClass k = classOf(name);
    Resolved found;
    // This must come before SNDstopChannel below, which clears the channel name that the check
    // compares.
    const bool recalled = q.how == PcmStart::PlayLoaded && recallName(ch, name, k.level, found);
    if (!recalled && !resolve(name, k.level, found)) return 0;
    // The fallbacks below change the name; the channel remembers what it resolved to.
    char path[260];
    gsx::copyText(path, found.path);
    int32_t t = found.type;
    const bool play = q.how != PcmStart::Load;
    const int32_t l = SNDscale(k.masterLeft, q.left), r = SNDscale(k.masterRight, q.right);
    bool done = false;
    if (t == kSndOgg && k.level >= 4) {
        // A loaded Ogg sound is already decoded into the channel's buffer.
        if (q.how != PcmStart::PlayLoaded) {
            SNDstopChannel(ch);
            done = decodeOggToChannel(ch, path);
            if (done && play) {
                applyLevels(ch, l, r);
                done = DSLplay(ch, q.loopStart >= 0 ? 1 : 0) == 1;
            }
            // With done still false, the new extension makes the WAV step below load the file of
            // that name instead.
            if (!done) SNDreplaceExt(path, "WAV");
        }
        // Decoded Ogg lies in the channel's buffer just as a WAV does, so it is recorded as wave;
        // stop, volume and position then use the buffer calls and not the stream ones.
        t = kSndWave;
    }
    if (!done && t == kSndWave && k.level >= 3) {
        SNDstopChannel(ch);
        switch (q.how) {
            case PcmStart::Play: done = DSLloadTable(ch, path) && startWave(ch, q.loopStart, q.loopEnd, l, r); break;
            case PcmStart::Load: done = DSLloadTable(ch, path) == 1; break;
            case PcmStart::PlayLoaded: done = startWave(ch, q.loopStart, q.loopEnd, l, r); break;
        }
        if (!done) {
            SNDreplaceExt(path, "MID");
            t = kSndMidi;
        }
    }
    if (!done) t = fallThroughUnplayable(t, k.level, ch, path);
    SndPlayRecord& rec = recordChannel(ch, path, t);
    // The levels are stored as requested, not as scaled, because SNDvolumeRequest applies the
    // master again each time. A load sets only the record's channel.
    if (play) rec = {ch, q.loopStart, q.loopEnd, q.left, q.right};
    else rec.channel = ch;
    // The first resolution is kept, not the path as changed by the fallbacks, so a recall goes
    // through the same steps again.
    rememberName(ch, name, k.level, found);
    return t;
}

}  // namespace

int32_t SNDplayPcm(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
    return startPcm(name, ch, {PcmStart::Play, loopStart, loopEnd, left, right});
}

int32_t SNDloadPcm(std::string_view name, int32_t ch) { return startPcm(name, ch, {PcmStart::Load}); }

int32_t SNDplayLoadedPcm(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left,
                         int32_t right) {
    return startPcm(name, ch, {PcmStart::PlayLoaded, loopStart, loopEnd, left, right});
}

// Returns the format that was stopped, or kSndNone when nothing needed a device call. Name and
// format are cleared in every case, and so is the record of the format returned.
int32_t SNDstopChannel(int32_t ch) {
    if (!validCh(ch)) return 0;
    SndChannelState& s = gSound.channels[size_t(ch)];
    int32_t stopped = kSndNone;
    if (s.format == kSndOgg) {
        DSLstreamStop(ch);
        stopped = kSndOgg;
    } else if (s.format == kSndWave) {
        DSLstop(ch);
        stopped = kSndWave;
    }
    s.name[0] = 0;
    s.format = kSndNone;
    s.records[size_t(stopped)] = {};
    return stopped;
}

SndLevels SNDvolumeRequest(int32_t ch, std::string_view name, SndPlayRecord& rec, int32_t left, int32_t right,
                           int32_t mode) {
    int32_t ml, mr;
    // The music channel uses the music masters whatever its name looks like; on other channels the
    // name decides.
    if (ch == SNDmusicChannel()) {
        ml = gSound.masterVolumes[4];
        mr = gSound.masterVolumes[5];
    } else {
        const SoundClass k = classOf(name);
        ml = k.masterLeft;
        mr = k.masterRight;
    }
    // When the low four bits are 1, the levels are percentages of the recorded ones: recorded 80
    // and asked 50 give 40, and a master of 50 makes that 20. A negative mode also stores the
    // result before the master is applied. So -15, whose low bits are 1, scales and stores, while
    // -1 stores the levels as given.
    if ((mode & 0xF) == 1) {
        left = SNDscale(rec.left, left);
        right = SNDscale(rec.right, right);
    }
    if (mode < 0) {
        rec.left = left;
        rec.right = right;
    }
    return {SNDscale(ml, left), SNDscale(mr, right)};
}

int32_t SNDsetChannelVolume(int32_t ch, int32_t left, int32_t right, int32_t mode) {
    if (!validCh(ch)) return 1;
    SndChannelState& s = gSound.channels[size_t(ch)];
    // The format is used as an index, so it is held within 0 to 4. The record can change for any
    // format, but only wave and Ogg pass the levels to a device call.
    const int32_t format = std::clamp(s.format, 0, 4);
    const SndLevels v = SNDvolumeRequest(ch, s.name, s.records[size_t(format)], left, right, mode);
    if (format == kSndWave) applyLevels(ch, v.left, v.right);
    if (format == kSndOgg) DSLstreamSetLR(ch, v.left, v.right);
    return 1;
}

namespace {

// Sets the master levels of the sound effects or of the voices (their pair of
// gSound.masterVolumes) and brings every channel sounding one of them, but the music's, to the
// new levels.
int32_t setClassMaster(bool effects, int32_t left, int32_t right) {
    const size_t first = effects ? 2 : 0;
    // The new masters must be stored before the loop, because SNDsetChannelVolume reads them from
    // here.
    gSound.masterVolumes[first] = left;
    gSound.masterVolumes[first + 1] = right;
    const int32_t music = SNDmusicChannel();
    for (int32_t ch = 0; ch < 32; ++ch) {
        const SndChannelState& s = gSound.channels[size_t(ch)];
        // Asking for 100 percent in mode 1 gives back the recorded levels under the new master,
        // and as the mode is not negative the record stays as it was. The music channel is left
        // out because its levels come from another pair.
        if (s.name[0] && SNDisSoundEffect(s.name) == effects && ch != music) SNDsetChannelVolume(ch, 100, 100, 1);
    }
    return 1;
}

}  // namespace

int32_t SNDsetSeMaster(int32_t left, int32_t right) { return setClassMaster(true, left, right); }

int32_t SNDsetVoiceMaster(int32_t left, int32_t right) { return setClassMaster(false, left, right); }

int32_t SNDsetBgmMaster(int32_t left, int32_t right) {
    gSound.masterVolumes[4] = left;
    gSound.masterVolumes[5] = right;
    // With no music path only the masters are stored.
    if (gSound.music.path[0]) SNDsetMusicVolume(SNDmusicChannel(), 100, 100, 1);
    return 1;
}

namespace {

// Restarts the current music in the format the new music level allows.
void reopenMusic(int32_t newLevel) {
    if (newLevel < 0 || newLevel > 4) return;
    char path[260];
    gsx::copyText(path, gSound.music.path);
    const std::string oldPath = path;
    const std::string_view ext = gsx::extensionOf(path);
    // The old extension tells which kind of playback is running. This has to happen before the
    // path is rewritten below.
    if (gsx::equalsNoCase(ext, "ogg")) DSLstreamStop(gSound.music.records[kSndOgg].channel);
    else if (gsx::equalsNoCase(ext, "WAV")) DSLstop(gSound.music.records[kSndWave].channel);
    // The probe reports a piece the new level cannot find.
    bool found = false;
    if (newLevel == 4) {
        SNDreplaceExt(path, "ogg");
        found = DSLstreamExists(path);
        if (!found) {
            SNDreplaceExt(path, "WAV");
            found = SNDfileExists(path);
        }
        // The probe changed the extension, so the old path is put back before the real attempt.
        gsx::copyText(path, oldPath);
    } else if (newLevel == 3) {
        SNDreplaceExt(path, "WAV");
        found = SNDfileExists(path);
        gsx::copyText(path, oldPath);
    }
    if (!found && newLevel != 0 && !oldPath.empty()) SYSdebugOut("Sound Load Error:[%s]\n", oldPath.c_str());
    int32_t step = newLevel;
    if (step == 4) {
        // Each format has its own record, so channel, loop points and levels come from the Ogg
        // record here and from the WAV record in the next step.
        const SndPlayRecord& r = gSound.music.records[kSndOgg];
        SNDreplaceExt(path, "ogg");
        bool ok = false;
        if (DSLstreamExists(path) && DSLstreamOpen(r.channel, path))
            ok = DSLstreamPlay(r.channel, path, r.loopStart, r.loopEnd, SNDscale(gSound.masterVolumes[4], r.left),
                               SNDscale(gSound.masterVolumes[5], r.right)) == 1;
        if (!ok) step = 3;
    }
    if (step == 3) {
        const SndPlayRecord& r = gSound.music.records[kSndWave];
        SNDreplaceExt(path, "WAV");
        bool ok = false;
        if (SNDfileExists(path) && DSLloadTable(r.channel, path)) {
            applyLevels(r.channel, SNDscale(gSound.masterVolumes[4], r.left),
                        SNDscale(gSound.masterVolumes[5], r.right));
            // The loop flag is always on here, whatever loop points the record holds.
            ok = DSLplay(r.channel, 1) == 1;
        }
        if (!ok) step = 2;
    }
    // Nothing is played at these levels. The path ends without an extension, so the next reopen
    // finds no playback to stop.
    if (step == 2 || step == 1) {
        SNDreplaceExt(path, "MID");
        SNDreplaceExt(path, "DA");
        SNDreplaceExt(path, "");
    }
    if (step == 0) SNDreplaceExt(path, "");
    // The stored extension now names the format that started, which the next call relies on when
    // it stops the music.
    gsx::copyText(gSound.music.path, path);
}

}  // namespace

void SNDsetFormatLevels(int32_t mode, int32_t, int32_t voiceVar, int32_t seVar, int32_t musicVar) {
    if (mode == 0) {
        SCRsetVar(voiceVar, gSound.formatLevels.voice);
        SCRsetVar(seVar, gSound.formatLevels.soundEffect);
        SCRsetVar(musicVar, gSound.formatLevels.music);
        return;
    }
    // The old levels are taken before the new ones are stored, as a restart depends on the
    // difference. Mode 2 sets them to -1 so that any real level counts as a change; mode 3 takes
    // the incoming music level as the old one, so the music is left alone.
    int32_t oldSe = gSound.formatLevels.soundEffect, oldMusic = gSound.formatLevels.music;
    if (mode == 2) oldSe = oldMusic = -1;
    if (mode == 3) oldMusic = SCRgetVar(musicVar);
    gSound.formatLevels.voice = SCRgetVar(voiceVar);
    gSound.formatLevels.soundEffect = SCRgetVar(seVar);
    gSound.formatLevels.music = SCRgetVar(musicVar);
    if (gSound.formatLevels.soundEffect != oldSe) {
        // The looping effect's name, channel, loop points and levels are kept in script variables,
        // so it can be started again from them. The extension in that name decides which stop call
        // is used.
        const std::string name = nameFromVariables();
        const std::string_view ext = gsx::extensionOf(name);
        const int32_t ch = SCRgetVar(kVarLoopSeChannel);
        if (gsx::equalsNoCase(ext, "ogg")) DSLstreamStop(ch);
        else if (gsx::equalsNoCase(ext, "WAV")) DSLstop(ch);
        // Level 0 leaves the effect stopped. Otherwise SNDplayPcm picks the format by the level
        // stored just above.
        if (gSound.formatLevels.soundEffect != 0)
            SNDplayPcm(name, ch, SCRgetVar(kVarLoopSeLoopStart), SCRgetVar(kVarLoopSeLoopEnd),
                       SCRgetVar(kVarLoopSeLeft), SCRgetVar(kVarLoopSeRight));
    }
    if (gSound.formatLevels.music != oldMusic) reopenMusic(gSound.formatLevels.music);
}

// The slot is an index into gVoiceChannels, not a channel number; a negative one asks about all
// the slots. If the option bit for this kind of page is off, the answer is 0 even while a voice
// sounds.
int32_t SNDisVoicePlaying(int32_t slot) {
    const uint32_t bit = gPageRead ? 0x2 : 0x1;
    if (!(gMsgOptions & bit)) return 0;
    uint32_t st = 0;
    if (slot < 0) {
        for (int32_t ch : gVoiceChannels) {
            DSLgetStatus(ch, &st);
            if (st & kDslPlaying) return 1;
        }
        return 0;
    }
    if (slot >= int32_t(gVoiceChannels.size())) return 0;
    DSLgetStatus(gVoiceChannels[size_t(slot)], &st);
    return (st & kDslPlaying) ? 1 : 0;
}

void SNDcmdSndInit() {
    // The owner is fetched before the release because DSLcreate needs it afterwards. Movies and
    // streams are taken down before the device and brought back after it, in reverse order.
    const host::Display* owner = DSLowner();
    MOVreleaseAll();
    DSLstreamExit();
    DSLrelease();
    DSLcreate(owner, 0x800);
    DSLstreamInit();
    MOVinit();
}

void SNDcmdPcmStop(int32_t ch) {
    if (ch >= 0) {
        SNDstopChannel(ch);
        return;
    }
    // -1 every channel; -2 and below every channel but (-2 - ch).
    const int32_t keep = ch == -1 ? -1 : gsx::wrapSub(-2, ch);
    const int32_t music = SNDmusicChannel();
    for (int32_t c = 0; c < 32; ++c) {
        if (c == keep) continue;
        // The music channel belongs to the music even when none plays (channel 0 then).
        if (c == music) SNDstopMusic(c);
        else SNDstopChannel(c);
    }
}

// A silent channel gives -1. For MIDI, DA or a channel out of range the variable keeps its old
// value.
void SNDcmdPcmGetPos(int32_t ch, int32_t var) {
    if (!validCh(ch)) return;
    switch (gSound.channels[size_t(ch)].format) {
        case kSndNone: SCRsetVar(var, -1); break;
        case kSndWave: SCRsetVar(var, DSLgetPosition(ch)); break;
        case kSndOgg: SCRsetVar(var, DSLstreamGetPos(ch)); break;
        default: break;
    }
}
