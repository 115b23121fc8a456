// Stand-ins until the text room is built: the text and menu words the other rooms read, and
// the per-frame menu update (no button menu exists, so it has nothing to do).
#include "text/text_services.h"

int32_t gMsgHidden = 0;
uint32_t gCursorHide = 0;
int32_t gConfigTextCode = 0;
int32_t gNoSmoothText = 0;

MsgKeyMasks gMsgKeyMasks = kDefaultMsgKeyMasks;
void TXTmsgKeyMasksInit() { gMsgKeyMasks = kDefaultMsgKeyMasks; }

#include "text/msg_requests.h"

int32_t gMsgHideRequest = 0;
int32_t gMsgShowRequest = 0;
int32_t gTextQualitySaved = 0;
