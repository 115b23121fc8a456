#pragma once
// The engine-run popup menus (the close menu and its kin) as the window and the frame
// driver use them.
#include <cstdint>

// Runs the queued popup-menu actions; bit 0 of the result: a menu holds the game.
int32_t SYSrunExCmd();
// Queues an action on a popup menu (at the front when atFront), and tells whether one is open.
void SYSexCmdQueue(int32_t menu, int32_t action, int32_t atFront);
int32_t SYSexMenuIsOpen(int32_t menu);
