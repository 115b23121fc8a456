#pragma once
// The quick-save ring: up to 48 page-start snapshots in memory, oldest first, with the local
// time of each push; filled once from a ring file, which is read and deleted (never written).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/zero_array.h"
#include "save/save_time.h"
#include "save/snapshot.h"

inline constexpr int32_t kRingEntries = 48;
inline constexpr size_t kRingFileSnaps = 12;
inline constexpr size_t kRingFileTimes = kRingFileSnaps + kRingEntries * snap::kSize;
inline constexpr size_t kRingFileCount = kRingFileTimes + kRingEntries * 16;
inline constexpr size_t kRingFilePlainSize = kRingFileCount + 12;
inline constexpr size_t kRingFileSize = kRingFilePlainSize + 8;
static_assert(kRingFileTimes == 9936204 && kRingFileCount == 9936972 && kRingFileSize == 9936992);

struct QuickSaveRing {
    // 10 MB, made at the first push or ring load.
    gsx::ZeroArray<SaveSnapshot, kRingEntries> snapshots;
    std::array<SaveTime, kRingEntries> times;
    int32_t count;
    int32_t position;  // where the next push writes
    int32_t state;     // 0 a push is allowed, 1 pushed on this page (or forbidden), -1 just loaded
};

void SAVemptyQuickRing();
// The push permission a page start gives: after a ring load the loaded page does not push
// itself again; otherwise a page that is no continuation page allows one push.
void SAVringPageStart(int32_t pageFlags);
// 1 when a valid ring file was loaded; the file is deleted whenever it existed.
int32_t SAVloadQuickSaveFile();
// Checks a whole ring-file image in place (it is unscrambled): nullptr when valid (the
// ring then holds it), else the reason (the ring is left as it was).
const char* SAVreadRingImage(uint8_t* file, size_t size);
// The checksum word of an unscrambled ring-file image: the sum of its words after the first
// twelve bytes.
uint32_t SAVringChecksum(const uint8_t* file);
void SAVbindQuickRingCommands();
