#pragma once
// Slot saves: the page-start snapshot with a checksum, its date and the slot kind's magic,
// scrambled as one block into a 207,036-byte file. Slot numbers with bit 0x800000 name
// entries of the quick-save ring.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "save/save_time.h"
#include "save/snapshot.h"

inline constexpr size_t kSlotPlainSize = 207028;
inline constexpr size_t kSlotFileSize = 207036;
inline constexpr uint32_t kRingSlotBit = 0x800000;
static_assert(kSlotPlainSize == 24 + snap::kSize && kSlotFileSize == kSlotPlainSize + 8);

// Checks a whole slot file image in place (it is unscrambled): nullptr when valid, else the
// reason. snapshot and date are filled when valid.
const char* SAVcheckSlotImage(uint8_t* file, size_t size, const std::array<uint8_t, 8>& magic, SaveSnapshot* snapshot,
                              SaveTime* date);
// Reads and checks the file of a slot; a refused file gets one debug-output line naming it
// and the reason. The file is never written.
bool SAVreadSlot(int32_t slot, SaveSnapshot& snapshot, SaveTime& date);
// Whether the slot's file is there (a look-up of its name; nothing is read).
bool SAVslotFileExists(int32_t slot);
// Writes gSave.snapshot into the slot's file; 1 written.
int32_t SAVwriteSlot(int32_t slot);
void SAVbindSlotCommands();

// The quick-save ring's side (save/quick_ring.cpp): the index of ring number n (0 the
// newest) or -1, that entry with its time or nullptr; the push, the index written or -1.
int32_t SAVringIndex(int32_t n);
const SaveSnapshot* SAVringEntry(int32_t n, SaveTime* time);
int32_t SAVpushQuickSave();
