#include "text/menus.h"

#include "text/menu_chars.h"
#include "text/mwbt.h"

void MNUbindCommands() {
    MWBTbindCommands();
    MNUbindCharMenuCommands();
}

void MNUinit() {
    MWBTinit();
    MNUcharMenusInit();
}
