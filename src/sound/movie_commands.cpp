// MovieS: one command for the movie slots, its first argument the sub-command.
#include "sound/movie_commands.h"

#include <algorithm>

#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/movie_layer.h"
#include "sound/movie_open.h"
#include "sound/sound_state.h"

namespace {

enum : int32_t {
    kMovOpen = 0,
    kMovClose = 1,
    kMovParams = 2,
    kMovLoop = 3,
    kMovPause = 4,
    kMovOpenLayer = 16,
    kMovPlay = 32,
    kMovGetPlaying = 128,
    kMovGetLoop = 129,
    kMovGetPaused = 130,
};

void setVarFromSlot(int32_t slot, int32_t var, int32_t MovieSlot::*field) {
    if (slot < 0 || slot >= kMovieSlots || var < 0 || var >= kVarCount) return;
    SCRsetVar(var, gSound.movieSlots[size_t(slot)].*field);
}

}  // namespace

void CmdMovieS(ArgCursor& c) {
    const int32_t sub = SCRargSub(c), slot = SCRargInt(c);
    char file[260] = {};
    SCRgetStr(c, file);
    // A missing width or height is the video's own, missing flags show the window.
    const int32_t a = SCRargInt(c), b = SCRargInt(c), cc = SCRargInt(c), d = SCRargInt(c, -1), e = SCRargInt(c, -1),
                  f = SCRargInt(c, 1), g = SCRargInt(c);
    if (SCRreplayGuarded()) return;
    switch (sub) {
        case kMovOpen: MOVopen(slot, file, a, b, cc, d, e, f, g); break;
        case kMovClose:
            MOVstop(slot);
            MOVclose(slot);
            break;
        case kMovParams: MOVsetParams(slot, a, b, cc, d, e, f); break;
        case kMovLoop: MOVsetUserValue(slot, a); break;
        case kMovPause: MOVpause(slot, a != 0 ? 1 : 0); break;
        case kMovOpenLayer: {
            // 1 / g as the alpha of a further source, kept to 0-1 (g 0 is fully opaque).
            const float alpha = g == 0 ? 1.0f : std::clamp(1.0f / float(g), 0.0f, 1.0f);
            MOVopenLayer(slot, file, a, b, cc, d, e, f, g, alpha);
            break;
        }
        case kMovPlay: MOVplay(slot); break;
        case kMovGetPlaying: setVarFromSlot(slot, a, &MovieSlot::playing); break;
        case kMovGetLoop: setVarFromSlot(slot, a, &MovieSlot::loop); break;
        case kMovGetPaused: setVarFromSlot(slot, a, &MovieSlot::paused); break;
        default: break;
    }
}

void MOVbindCommands() { SCRbindHandler("MovieS", CmdMovieS); }
