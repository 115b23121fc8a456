/*
 * Gives every hook a do-nothing stub, so callers need no null test.
 */
#include "text/msg_hooks.h"

MsgHooks TXTdefaultMsgHooks() {
    MsgHooks h{};
    h.applyStopRequests = [] {};
    h.setGlobalValue = [](int32_t, int32_t) {};
    h.pageFlags = [](int32_t) { return int32_t(0); };
    return h;
}

MsgHooks gMsgHooks = TXTdefaultMsgHooks();
