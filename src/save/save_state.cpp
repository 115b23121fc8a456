#include "save/save_state.h"

#include <memory>
#include <utility>

SaveState gSave;

void SAVresetState() {
    SaveProgress progress = gSave.progress;
    SaveGlobal global = std::move(gSave.global);
    std::destroy_at(&gSave);
    std::construct_at(&gSave);
    gSave.progress = progress;
    gSave.global = std::move(global);
}
