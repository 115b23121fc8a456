#pragma once
// The menus of the text room: message-window buttons, character menus and button menus.
#include <cstdint>

void MNUbindCommands();
// The menus' state (the key pulses included) back to its defaults, and of the button menus'
// records only those whose bits are set in buttonMenus: a caller that knows which menus it
// touched (the fuzz target) clears only those.
void MNUinit(uint64_t buttonMenus = ~uint64_t(0));
