#include "text/text_state.h"

#include "common/reset_in_place.h"
#include "graphics/shared_state.h"
#include "platform/shared_state.h"
#include "sound/shared_state.h"
#include "text/text_services.h"

TextState gText;

void TXTresetState() {
    TXTunloadGlyphPic();
    TXTdeleteFonts();
    // In place: the record holds the windows, the menus and the glyph tables, far too large
    // for a copy on the stack.
    gsx::resetInPlace(gText);
    gTextQuality = 0;
    gMsgHidden = 0;
    gCursorHide = 0;
    TXTmsgKeyMasksInit();
    gMsgOptions = 0;
    gVoiceChannels.fill(0);
}
