#pragma once
// The page-start snapshot: the game as it stood at the start of the current page, kept as
// the 207,004 bytes that slot saves and the quick-save ring store unchanged. Each region
// keeps its offset and size (reserved bytes included); its owner copies its records in and
// out, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>

namespace snap {
inline constexpr size_t kMusicKey = 0, kMusicKind = 4, kMusicParams = 8;
inline constexpr size_t kSurfCounts = 28, kSurfKeys = 348, kSurfLayers = 1628;
inline constexpr size_t kChars = 9308, kCharEntry = 328, kCharEntries = 80;
inline constexpr size_t kChip = 35548;
inline constexpr size_t kHistIds = 35956, kHistChoices = 59956, kHistCount = 65956;
inline constexpr size_t kPageStartOffset = 65960, kPageKind = 65964, kPageId = 65968;
inline constexpr size_t kTextWindows = 65972;
inline constexpr size_t kHideList = 85044, kHideCount = 85300, kHideRequest = 85304, kShowRequest = 85308;
inline constexpr size_t kMsgHidden = 85312, kCursorHide = 85316, kFaceConv = 85320;
inline constexpr size_t kMenuChars = 85368, kMenuIds = 85496, kMenuPartners = 85624, kMenuCount = 85752;
inline constexpr size_t kMenuStates = 85756, kMenuRect = 85884;
inline constexpr size_t kCursorPath = 85900, kCursorMode = 85932, kCursorShown = 85936, kReserved = 85940;
inline constexpr size_t kOverlayHidden = 85956, kFastForward = 85960;
inline constexpr size_t kCallStacks = 85964, kCallFrame = 36, kStackDepths = 144716;
inline constexpr size_t kVariables = 144920, kSavedVariables = 2000;
inline constexpr size_t kAutoSlots = 152920, kAutoLinks = 155720, kAutoSteps = 155880;
inline constexpr size_t kEvtQueues = 157240, kEvtCounts = 157560, kEvtCategories = 157580, kEvtDays = 158860;
inline constexpr size_t kEvtMap = 159180, kEvtMapCount = 161996;
inline constexpr size_t kThumbSource = 162000, kThumb = 162004, kThumbReserved = 184504;
inline constexpr size_t kSize = 207004;
// The music's info-file entry, kept at the end of the reserved bytes after the thumbnail
// (zero in snapshots that keep none): the key it was recorded by, then the entry's name. A
// load plays the music by this name, which the running game need not have registered.
inline constexpr size_t kMusicEntryKey = kSize - 36, kMusicEntryName = kSize - 32, kMusicEntryBytes = 36;
// A stored character keeps its task's call-stack slot + 1 in the reserved word at this offset
// of its record: 0 when it ran no task, and in saves written before the slots were kept.
inline constexpr size_t kCharStackSlot = 236;

// Each region ends where the next begins.
static_assert(kSurfCounts == kMusicParams + 20 && kSurfKeys == kSurfCounts + 320 && kSurfLayers == kSurfKeys + 1280);
static_assert(kChars == kSurfLayers + 7680 && kChip == kChars + kCharEntries * kCharEntry && kHistIds == kChip + 408);
static_assert(kHistChoices == kHistIds + 24000 && kHistCount == kHistChoices + 6000);
static_assert(kTextWindows == kPageId + 4 && kHideList == kTextWindows + 32 * 596 && kHideCount == kHideList + 256);
static_assert(kFaceConv == kCursorHide + 4 && kMenuChars == kFaceConv + 48 && kMenuIds == kMenuChars + 128);
static_assert(kMenuPartners == kMenuIds + 128 && kMenuCount == kMenuPartners + 128 && kMenuStates == kMenuCount + 4);
static_assert(kMenuRect == kMenuStates + 128 && kCursorPath == kMenuRect + 16 && kCursorMode == kCursorPath + 32);
static_assert(kReserved == kCursorShown + 4 && kOverlayHidden == kReserved + 16 && kCallStacks == kFastForward + 4);
static_assert(kStackDepths == kCallStacks + 51 * 32 * kCallFrame && kVariables == kStackDepths + 51 * 4);
static_assert(kAutoSlots == kVariables + 4 * kSavedVariables && kAutoLinks == kAutoSlots + 20 * 140);
static_assert(kAutoSteps == kAutoLinks + 160 && kEvtQueues == kAutoSteps + 1360 && kEvtCounts == kEvtQueues + 320);
static_assert(kEvtCategories == kEvtCounts + 20 && kEvtDays == kEvtCategories + 1280 && kEvtMap == kEvtDays + 320);
static_assert(kEvtMapCount == kEvtMap + 64 * 44 && kThumbSource == kEvtMapCount + 4 && kThumb == kThumbSource + 4);
static_assert(kThumbReserved == kThumb + 22500 && kSize == kThumbReserved + 22500);
static_assert(kMusicEntryKey >= kThumbReserved && kMusicEntryName + 32 == kSize);
}  // namespace snap

struct SaveSnapshot {
    std::array<uint8_t, snap::kSize> bytes;
};
static_assert(sizeof(SaveSnapshot) == snap::kSize);

// Saved variable i (0-1999) of a snapshot, 0 outside.
int32_t SAVsnapshotVar(const SaveSnapshot& s, int32_t i);
void SAVbindSnapshotCommands();
