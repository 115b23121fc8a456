#include "save/save_room.h"

#include "save/info_files.h"
#include "save/save_sets.h"

void SAVinit() {
    SAVinfoFilesInit();
    SAVsaveSetsInit();
}

void SAVbindCommands() {
    SAVbindInfoFileCommands();
    SAVbindSaveSetCommands();
}
