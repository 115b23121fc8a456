#include "sound/sound_state.h"

#include <memory>

SoundState gSound;

void SNDresetState() {
    MOVreleaseAll();  // the movies close, under their locks, before their slots go
    SNDforgetLoadedNames();
    // Built in place: the record is too large for a temporary on the stack.
    std::destroy_at(&gSound);
    std::construct_at(&gSound);
}
