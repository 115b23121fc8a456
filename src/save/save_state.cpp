/*
 * Resets gSave in place, moving the progress words and the global save out first and back in
 * afterwards.
 */
#include "save/save_state.h"

#include <utility>

#include "common/reset_in_place.h"

SaveState gSave;

void SAVresetState() {
    SaveProgress progress = gSave.progress;
    SaveGlobal global = std::move(gSave.global);
    gsx::resetInPlace(gSave);
    gSave.progress = progress;
    gSave.global = std::move(global);
}
