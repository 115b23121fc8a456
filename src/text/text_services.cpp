// The text and menu words the platform reads, and the per-frame menu update. No button
// menu exists until the menus are built, so the update has nothing to do.
#include "text/text_services.h"

int32_t gMsgHidden = 0;
uint32_t gCursorHide = 0;
int32_t gConfigTextCode = 0;
int32_t gNoSmoothText = 0;

void MNUupdateFrame() {}
void TXTinitFonts() {}
void TXTdeleteFonts() {}
