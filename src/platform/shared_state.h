#pragma once
// The words that input, the cursor, the frame pacing and every room above them read, kept
// here, in the lowest room that reads them: the rooms that give them their meaning set them
// (the save room the script mode word and its skip rules and the global flags and values, the
// text room the message layer's hide words and key masks), the rooms below read them directly.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/input/msg_key_masks.h"

// Bits of the script mode word.
inline constexpr uint32_t kModeReplay = 0x2;
inline constexpr uint32_t kModeHeldSkip = 0x4;
inline constexpr uint32_t kModeRunning = 0x8;
inline constexpr uint32_t kModeSkipKeys = 0x100;
inline constexpr uint32_t kModeSkipRequested = 0x400;
inline constexpr uint32_t kModeSkipping = 0x800;
inline constexpr uint32_t kModeStopSkip = 0x1000;
inline constexpr uint32_t kModeSkipUnread = 0x20000;
inline constexpr uint32_t kModeSkipUnreadAfterRead = 0x40000;
inline constexpr uint32_t kModeStopAtChoice = 0x200000;
inline constexpr uint32_t kModeAutoKey = 0x1000000;
inline constexpr uint32_t kModeAutoRequested = 0x4000000;
inline constexpr uint32_t kModeAuto = 0x8000000;
inline constexpr uint32_t kModeStopAuto = 0x10000000;
inline constexpr uint32_t kModeFlagsStart = kModeSkipKeys | kModeAutoKey;

// The script mode word: read directly, changed only through SYSsetModeFlags; SAVprogressInit
// restores its start.
extern uint32_t gScriptModeFlags;

// How SYSsetModeFlags combines its bits with the word (ISkipSet's op 1, op 2, any other).
enum class ModeOp : uint8_t { Replace, Set, Clear };
// Who changes the word: a request (the player's skip and auto keys, ISkipSet) or the rooms'
// own ends of a skip, an auto run or a replay.
enum class ModeBy : uint8_t { Request, Direct };

// The one writer of the script mode word. After the change the running skip and the running
// auto follow their requests; a request also raises the no-wait bit while either request is
// on. A direct change leaves the no-wait bit as it finds it (or clears it when told to): the
// input polling and the stop requests end it while a request is still on.
void SYSsetModeFlags(uint32_t bits, ModeOp op, ModeBy by);

// The message layer's hide words (the text room's message-window and menu code set them).
extern int32_t gMsgHidden;
extern uint32_t gCursorHide;

// The message key masks, read by every input frame; TXTmsgKeyMasksInit restores them.
extern MsgKeyMasks gMsgKeyMasks;

// The global save's flags (bit n of word n / 32) and values. The save room reads them from its
// file and changes them only through SAVsetGlobalFlag and SAVsetGlobalValue, which write the
// file again (save/progress_state.h); the cursor, the auto display and the message layer read.
inline constexpr int32_t kGlobalFlagCount = 3200;
inline constexpr int32_t kGlobalValueCount = 400;
extern std::array<uint32_t, kGlobalFlagCount / 32> gGlobalFlags;
extern std::array<int32_t, kGlobalValueCount> gGlobalValues;

// 1 when the flag is set; 0 for a bit outside the flags.
inline int32_t SYSglobalFlag(int32_t bit) {
    return (bit >= 0 && bit < kGlobalFlagCount && ((gGlobalFlags[size_t(bit >> 5)] >> (bit & 31)) & 1u)) ? 1 : 0;
}
// The value; 0 for an index outside the values.
inline int32_t SYSglobalValue(int32_t index) {
    return (index >= 0 && index < kGlobalValueCount) ? gGlobalValues[size_t(index)] : 0;
}
