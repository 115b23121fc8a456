#pragma once
// The engine-run popup menus: 16 records that scripts fill in blocks of 32 words, a queue of
// requests (action in bits 0-7, menu in bits 8-15), and one step per logic frame that carries
// the requests out and runs the open menus.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "script/script_types.h"

inline constexpr int32_t kExMenuCount = 16;
inline constexpr int32_t kExMenuBlocks = 16;
inline constexpr int32_t kExMenuMaxItems = 7;
inline constexpr int32_t kExQueueSize = 16;

// Word positions inside a menu record.
namespace exm {
inline constexpr int32_t kFlags = 0, kItemCount = 1, kDefaultItem = 2, kOpenVoice = 3;
inline constexpr int32_t kCancelRequest = 4, kCancelVoice = 5, kItemRequests = 6;
inline constexpr int32_t kSavedCursorHide = 30, kLastRequest = 31;
inline constexpr int32_t kFrame = 32;  // source, mask, character, x, y, w, h, hot x, hot y
inline constexpr int32_t kFixedX = 41, kFixedY = 42, kFrameZ = 43, kFrameOrder = 44;
inline constexpr int32_t kItems = 64, kItemStride = 64;  // item j at 64 + 64j
inline constexpr int32_t kExitVoice = 480;               // of menu 15

inline constexpr uint32_t kDefined = 0x80000000u, kOpen = 0x40000000u, kHideLater = 0x8000000u;
inline constexpr uint32_t kNoHighlightLater = 0x4000000u, kModal = 0x2000000u, kStopsQueue = 0x1000000u;
inline constexpr uint32_t kMoveSound = 0x400000u, kCancelSound = 0x200000u, kDecideSound = 0x100000u;
inline constexpr uint32_t kOnPress = 0x10000u, kPointerToDefault = 0x2000u, kAtPointer = 0x1000u;
inline constexpr uint32_t kSavedCursorShown = 0x800u, kSavedOverlayHidden = 0x200u, kHighlightBits = 0xFFu;
}  // namespace exm

struct ExCmdMenu {
    int32_t w[512];
};
static_assert(sizeof(ExCmdMenu) == 2048 && std::is_standard_layout_v<ExCmdMenu>);

struct ExCmdQueueRec {
    int32_t req[kExQueueSize];
    int32_t count;
};

// Clears every menu and the queue.
// Carries out the queued requests and runs the open menus for one logic frame; 1 when an open
// menu holds the game.
int32_t SYSrunExCmd();
// The menu and queue operations (codes 0, 1, 2 and 16-21); buffer holds 32 words for code 1
// and one word for the others.
int32_t SYSexCmdQueue(int32_t code, int32_t menu, int32_t position, const int32_t* buffer);
int32_t SYSexMenuIsOpen(int32_t menu);
// Removes the first request of the menu (any menu byte, as requests carry it).
void SYSexRemoveFirstOf(int32_t menu);
// Plays a menu voice value on channel 7: 0 none; from 100 up group value mod 100 and entry
// value / 100; otherwise the group with global value 27's entry.
void SYSplayMenuVoice(int32_t value);
// The group and entry a voice value stands for; false for 0 (none).
bool SYSdecodeMenuVoice(int32_t value, int32_t& group, int32_t& entry);

void CmdExCmdCtrl(ArgCursor& c);
void ENGbindExMenuCommands();
