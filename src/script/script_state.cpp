/*
 * Keeps the script state; a reset restores defaults before calling SCRnoteCharsFreed.
 */
#include "script/script_state.h"

#include "common/reset_in_place.h"
#include "script/char_table.h"

ScriptState gScript;

void SCRresetState() {
    gsx::resetInPlace(gScript);
    SCRnoteCharsFreed();
}
