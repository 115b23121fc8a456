// Stand-ins until the popup menus are built.
#include "engine/ex_menus.h"

#include "script/variables.h"

int32_t SYSrunExCmd() { return 0; }
int32_t SYSexMenuIsOpen(int32_t) { return 0; }
// No popup menus yet: the close menu's open and quit requests end the game, as its quit
// action would after confirming.
void SYSexCmdQueue(int32_t menu, int32_t action, int32_t) {
    if (menu == 1 && (action == 1 || action == 241)) SCRsetVar(kVarGameEnd, 1);
}
