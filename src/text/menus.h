#pragma once
// The menus of the text room: message-window buttons, character menus and button menus.
void MNUbindCommands();
// Every menu table, the key-wait settings included, back to its start state.
void MNUinit();
