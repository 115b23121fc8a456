// The least of the music cores that the sound manager needs: the record, the stop and the
// volume. Loading and playing pieces come with the music commands.
#include "sound/music.h"

#include <algorithm>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/path.h"
#include "sound/dsl.h"
#include "sound/stream_manager.h"

MusicState gMusic{};

void SNDinitMusic() { gMusic = MusicState{}; }

int32_t SNDmusicChannel() { return gMusic.records[size_t(std::clamp(gMusic.format, 0, 4))].channel; }

int32_t SNDstopMusic(int32_t) {
    const std::string_view ext = gsx::extensionOf(gMusic.path);
    int32_t stopped = kSndNone;
    if (gsx::equalsNoCase(ext, "ogg")) {
        DSLstreamStop(gMusic.records[kSndOgg].channel);
        stopped = kSndOgg;
    } else if (gsx::equalsNoCase(ext, "WAV")) {
        DSLstop(gMusic.records[kSndWave].channel);
        stopped = kSndWave;
    } else if (gsx::equalsNoCase(ext, "MID")) {
        stopped = kSndMidi;
    } else if (gsx::equalsNoCase(ext, "DA")) {
        stopped = kSndDA;
    }
    gMusic.path[0] = 0;
    gMusic.format = kSndNone;
    gMusic.records[size_t(stopped)] = {};
    gMusic.fileKey = 0;
    gMusic.kind = 0;
    std::fill(std::begin(gMusic.params), std::end(gMusic.params), 0);
    return stopped;
}

int32_t SNDsetMusicVolume(int32_t ch, int32_t left, int32_t right, int32_t mode) {
    int32_t ml, mr;
    if (ch == SNDmusicChannel()) {
        ml = gSndMasterVolumes[4];
        mr = gSndMasterVolumes[5];
    } else if (SNDisSoundEffect(gMusic.path)) {
        ml = gSndMasterVolumes[2];
        mr = gSndMasterVolumes[3];
    } else {
        ml = gSndMasterVolumes[0];
        mr = gSndMasterVolumes[1];
    }
    const int32_t format = std::clamp(gMusic.format, 0, 4);
    SndPlayRecord& rec = gMusic.records[size_t(format)];
    if ((mode & 0xF) == 1) {
        left = SNDscale(rec.left, left);
        right = SNDscale(rec.right, right);
    }
    const int32_t l = SNDscale(ml, left), r = SNDscale(mr, right);
    if (format == kSndWave) {
        const int32_t c = gMusic.records[kSndWave].channel;
        DSLsetVolume(c, std::max(l, r));
        DSLsetPan(c, gsx::wrapSub(r, l));
    } else if (format == kSndOgg) {
        DSLstreamSetLR(gMusic.records[kSndOgg].channel, l, r);
    }
    if (mode < 0) {
        rec.left = left;
        rec.right = right;
        if (gMusic.fileKey != 0) {
            gMusic.params[3] = left;
            gMusic.params[4] = right;
        }
    }
    return 1;
}
