#include "sound/sound_state.h"

#include "common/reset_in_place.h"

SoundState gSound;

void SNDresetState() {
    MOVreleaseAll();  // the movies close, under their locks, before their slots go
    SNDforgetLoadedNames();
    // Built in place: the record is too large for a temporary on the stack.
    gsx::resetInPlace(gSound);
}
