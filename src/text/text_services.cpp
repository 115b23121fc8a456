// The text and menu words the platform reads, and the per-frame menu update. No button
// menu exists until the menus are built, so the update has nothing to do.
#include "text/text_services.h"

int32_t gMsgHidden = 0;
uint32_t gCursorHide = 0;
int32_t gConfigTextCode = 0;
int32_t gNoSmoothText = 0;

namespace {
constexpr MsgKeyMasks kDefaultMsgKeyMasks = {
    {0, 0xA010, 0xA010, 0x400000, 0x8000, 0, 0, 0xA03F, 0x2000, 0xA03F}, {0x110000, 0x110000, 0x120000, 0x140000}, 0xCF};
}
MsgKeyMasks gMsgKeyMasks = kDefaultMsgKeyMasks;
void TXTmsgKeyMasksInit() { gMsgKeyMasks = kDefaultMsgKeyMasks; }

void MNUupdateFrame() {}
void MNUrefreshInputFrame() {}
