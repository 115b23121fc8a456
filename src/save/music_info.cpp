/*
 * Records music that a script plays by its own means; nothing is started here. The name is
 * resolved to a path and kind, the kind may be changed to suit the format level, and both go into
 * gSound.music. The snapshot's part is kept only if the path matches an info-file entry, since it
 * refers to the music by key.
 */
#include "platform/files/file_asks.h"
#include "save/music_info.h"

#include <algorithm>
#include <string>

#include "common/cp932.h"
#include "common/path.h"
#include "save/info_files.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "sound/music.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"

namespace {

void CmdIMPlay(ArgCursor& c) {
    const int32_t ch = SCRargInt(c, 0);
    const std::string name = SCRargStr(c);
    const int32_t ls = SCRargInt(c, 0), le = SCRargInt(c, 0), l = SCRargInt(c, 0), r = SCRargInt(c, 0);
    if (!SCRreplayGuarded()) SAVsetMusicInfo(name, ch, ls, le, l, r);
}

void CmdIMStop(ArgCursor& c) {
    SCRargInt(c, 0);
    if (!SCRreplayGuarded()) SAVclearMusicInfo();
}

bool isCurrent(int32_t kind, const char* path) {
    return gSound.music.format == kind && gsx::equalsNoCase(gSound.music.path, path);
}

}  // namespace

int32_t SAVsetMusicInfo(std::string_view name, int32_t ch, int32_t ls, int32_t le, int32_t left, int32_t right) {
    if (name.empty()) return 0;
    FPKasked(FileAsk::Music, name);
    const int32_t level = gSound.formatLevels.music;
    char p[260];
    int32_t kind = SNDresolveSound(name, level, p);
    // Music that does not resolve leaves the earlier record as it was.
    if (kind == kSndNone) return 0;
    if ((level >= 4 && kind == kSndOgg) || (level >= 3 && kind == kSndWave)) {
    } else if (level >= 2 && kind == kSndMidi) {
        // From level 2 a MIDI file is recorded as kSndDA under a changed extension, unless that
        // very file is already current. Being one else-if chain, this keeps the new kSndDA from
        // being changed again by the next branch.
        if (!isCurrent(kind, p)) {
            SNDreplaceExt(p, "DA");
            kind = kSndDA;
        }
    } else if (level >= 1 && kind == kSndDA) {
        if (!isCurrent(kind, p)) {
            SNDreplaceExt(p, "");
            kind = kSndNone;
        }
    }
    gsx::copyText(gSound.music.path, p);
    gSound.music.format = kind;
    // There is one record per kind, so the parameters last used with another kind survive.
    gSound.music.records[size_t(kind)] = {ch, ls, le, left, right};
    const int32_t key = SAVinfoFileKeyForPath(p, gSound.music.fileName);
    if (key != 0) {
        gSound.music.fileKey = key;
        gSound.music.kind = kind;
        const int32_t v[5] = {ch, ls, le, left, right};
        std::copy(v, v + 5, gSound.music.params);
    } else {
        // Without a key, the key, name, kind and parameters for the snapshot are emptied; the
        // path, format and record stored above stay.
        SAVclearMusicInfo();
    }
    return kind;
}

void SAVclearMusicInfo() {
    gSound.music.fileKey = 0;
    gSound.music.kind = 0;
    std::fill(std::begin(gSound.music.params), std::end(gSound.music.params), 0);
    gSound.music.fileName[0] = 0;
}

void SAVbindMusicInfoCommands() {
    SCRbindHandler("IMPlay", CmdIMPlay);
    SCRbindHandler("IMStop", CmdIMStop);
}
