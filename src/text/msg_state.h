#pragma once
// The message-window state: the hide list with its requests, the cursor-hide and
// text-quality words, the eight playback settings and the records scripts read and adjust
// (message extents per message, the current face and voice).
#include <array>
#include <cstdint>

#include "text/text_draw.h"
#include "text/text_services.h"

struct MsgHideEntry {
    int32_t object;  // character number
    int32_t mode;    // on a show: 0 hide, 1 show, other values restore the remembered visibility
};
static_assert(sizeof(MsgHideEntry) == 8);

inline constexpr int32_t kMsgHideEntries = 32;
inline constexpr int32_t kMsgObjects = 128;

extern std::array<MsgHideEntry, kMsgHideEntries> gMsgHideList;
extern int32_t gMsgHideCount;
extern int32_t gMsgHideRequest;  // 1 hide and remember, 2 hide only
extern int32_t gMsgShowRequest;  // 1 show and restore, 2 show only
extern int32_t gTextQualitySaved;

// Playback settings, [0] for a page never read, [1] for a page read before.
extern std::array<int32_t, 2> gTextSpeed;
extern std::array<int32_t, 2> gAutoWait;

extern std::array<TextExtents, kMsgObjects> gMsgRectObj;
extern std::array<int32_t, 4> gMsgVoice;
extern std::array<std::array<int32_t, 4>, kMsgObjects> gMsgVoiceObj;
extern std::array<int32_t, 2> gMsgFace;

// Pen offsets the name plate and the backlog set; every text command clears both.
struct PenOffset {
    int32_t x, y;
};
extern PenOffset gPenAdjust, gPenAdjust2;
// The window the message replay writes into (the save room's replay sets it).
extern int32_t gReplayWindow;
// The page's own text state, kept by the page commands and read by the text escapes: bit 0x1
// a fresh page, 0x10 a continuation page, 0x2 and 0x20 a face recorded, 0x40 the line name
// plate drawn.
extern int32_t gPageTextState;
// 1 once the page's first voice went into gMsgVoice.
extern int32_t gPageVoiceDone;
// The page kind the next page id carries in bits 28-31, and the one a replayed page carries.
extern int32_t gPageKind;
extern int32_t gReplayPageKind;

// Performs a pending hide or show of the listed characters.
void TXTmsgHideUpdate();
// Mode 0 copies the eight settings into the variables numbered by vars, mode 1 takes them
// from there; a number outside the variable table is skipped.
void TXTmsgSettingsIO(int32_t mode, const std::array<int32_t, 8>& vars);
void TXTmsgStateInit();
