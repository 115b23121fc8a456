#include "text/menus.h"

#include "text/button_menu.h"
#include "text/menu_chars.h"
#include "text/mwbt.h"

void MNUbindCommands() {
    MWBTbindCommands();
    MNUbindCharMenuCommands();
    MNUbindButtonMenuCommands();
}

void MNUinit(uint64_t buttonMenus) {
    MWBTinit();
    MNUcharMenusInit();
    MNUbuttonMenusInit(buttonMenus);
}
