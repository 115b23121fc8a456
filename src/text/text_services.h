#pragma once
// What the platform calls of the text and menu subsystem.
#include <cstdint>

extern int32_t gMsgHidden;
extern uint32_t gCursorHide;
extern int32_t gConfigTextCode;
extern int32_t gNoSmoothText;

void MNUupdateFrame();
void TXTinitFonts();
void TXTdeleteFonts();
