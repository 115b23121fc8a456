/*
 * Binds the menu commands and resets the menu state, clearing button menu records by mask bit: a
 * mask of 5 clears menus 0 and 2.
 */
#include "text/menus.h"

#include <cstring>
#include <type_traits>

#include "common/reset_in_place.h"
#include "sound/shared_state.h"
#include "text/button_menu.h"
#include "text/menu_chars.h"
#include "text/mwbt.h"
#include "text/text_state.h"

void MNUbindCommands() {
    MWBTbindCommands();
    MNUbindCharMenuCommands();
    MNUbindButtonMenuCommands();
}

void MNUinit(uint64_t buttonMenus) {
    static_assert(std::is_trivially_copyable_v<ButtonMenu>);
    // The shift needs kButtonMenus to be at most 64.
    for (int32_t m = 0; m < kButtonMenus; ++m)
        if (buttonMenus >> m & 1) gText.buttonMenus.clear(size_t(m));
    gsx::resetInPlace(gText.menus);
    gMsgOptions = 0;
    gVoiceChannels.fill(0);
}
