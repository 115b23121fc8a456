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

// Pen offsets the name plate and the backlog set; every text command clears both.
struct PenOffset {
    int32_t x, y;
};

// Performs a pending hide or show of the listed characters.
void TXTmsgHideUpdate();
// Mode 0 copies the eight settings into the variables numbered by vars, mode 1 takes them
// from there; a number outside the variable table is skipped.
void TXTmsgSettingsIO(int32_t mode, const std::array<int32_t, 8>& vars);
