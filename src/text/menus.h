#pragma once
// The menus of the text room: message-window buttons, character menus and button menus.
#include <cstdint>

void MNUbindCommands();
// Every menu table, the key-wait settings included, back to its start state; of the button
// menus' records only those whose bits are set in buttonMenus (see MNUbuttonMenusInit).
void MNUinit(uint64_t buttonMenus = ~uint64_t(0));
