#pragma once
// What the message code calls of the rooms above it: the save room's stop requests, its
// global values and its page table (the script mode word and the global flags are in
// platform/shared_state.h, the page's read mark in sound/shared_state.h). The engine fills
// gMsgHooks at start; the defaults act as if no page was ever read and nothing is stored.
#include <cstdint>

struct MsgHooks {
    // Ends a skip or auto run that was asked to stop (and drops the keys that asked).
    void (*applyStopRequests)();
    void (*setGlobalValue)(int32_t index, int32_t value);
    // The page table's flags of a page id (the current id is in text/shared_state.h).
    int32_t (*pageFlags)(int32_t pageId);
};
extern MsgHooks gMsgHooks;
MsgHooks TXTdefaultMsgHooks();
