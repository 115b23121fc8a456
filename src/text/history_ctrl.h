#pragma once
// The backlog's controls: a scroll thumb, a range marker, up, down, close and voice buttons,
// characters the script made, laid out on their tracks and driven once a frame by
// HistoryCtrl from the backlog variables (entries, position, range, voice slot, speaker).
#include <array>
#include <cstdint>

#include "script/script_types.h"

inline constexpr int32_t kBacklogRows = 16, kBacklogCols = 16;
using BacklogTable = std::array<std::array<int32_t, kBacklogCols>, kBacklogRows>;

enum BacklogRow : int32_t { kBlThumb = 0, kBlRange, kBlClose, kBlVoice, kBlUp, kBlDown };

enum BacklogPartFlag : int32_t {
    kBlInUse = 0x0001,
    kBlShowHide = 0x0010,
    kBlResetApplies = 0x0020,
    kBlPointerTest = 0x0100,
    kBlAlternate = 0x0200,
    kBlByPixel = 0x0400,
    kBlSourceAsClient = 0x0800,
    kBlOverPart = 0x1000,
};

enum : uint32_t {
    kBlLaidOut = 0x1,
    kBlShown = 0x2,
    kBlClosing = 0x10000,
    kBlVoiceAsked = 0x20000,
    kBlMoved = 0x40000000,
    kBlSet = 0x80000000,
};

// The entry under client row y on a track of n entries from top, height rows high: the
// smallest k from 0 to n - 1 whose lower edge top + (k + 1) * height / n lies below y, n when
// none does, 0 when n is 0 or less.
int32_t TXTbacklogEntryAt(int32_t top, int32_t height, int32_t n, int32_t y);

void CmdHistoryCtrl(ArgCursor& c);
