#include "script/script_state.h"

#include <memory>

#include "script/char_table.h"

ScriptState gScript;

void SCRresetState() {
    std::destroy_at(&gScript);
    std::construct_at(&gScript);
    SCRnoteCharsFreed();
}
