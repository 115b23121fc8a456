#pragma once
// The message window's hide and show requests and the text quality kept while it is hidden,
// as the menus carry them out.
#include <cstdint>

extern int32_t gMsgHideRequest;
extern int32_t gMsgShowRequest;
extern int32_t gTextQualitySaved;
