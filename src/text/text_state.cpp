#include "text/text_state.h"

#include <memory>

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
    std::destroy_at(&gText);
    std::construct_at(&gText);
    gTextQuality = 0;
    gMsgHidden = 0;
    gCursorHide = 0;
    TXTmsgKeyMasksInit();
    gMsgOptions = 0;
    gVoiceChannels.fill(0);
}
