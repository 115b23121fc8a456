// Stand-ins until the input method and the popup menus are built.
#include "platform/input_services.h"

#include "script/variables.h"

int32_t gImeKeyClear = 0;
void INPimeAttach() {}
void INPimeDetach() {}
void INPimeUpdate() {}
int32_t SYSrunExCmd() { return 0; }
int32_t INPimeMessage(const host::Event&) { return 0; }
int32_t SYSexMenuIsOpen(int32_t) { return 0; }
// No popup menus yet: the close menu's open and quit requests end the game, as its quit
// action would after confirming.
void SYSexCmdQueue(int32_t menu, int32_t action, int32_t) {
    if (menu == 1 && (action == 1 || action == 241)) SCRsetVar(kVarGameEnd, 1);
}
