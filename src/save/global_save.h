#pragma once
// The global save: read marks, global flags and values and the choices' selection memory,
// rewritten whole into one 6,128-byte file at each real change while global saving is on.
// The flag and value accessors are declared in save/progress_state.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int32_t kPageNumbers = 20000;
inline constexpr int32_t kSelMemEntries = 200;

struct SelMemEntry {
    uint32_t page;
    uint32_t bits;
};
static_assert(std::is_standard_layout_v<SelMemEntry> && sizeof(SelMemEntry) == 8);

// The file's other two areas, the flags and the values, are kept in platform/shared_state.h
// (gGlobalFlags, gGlobalValues), where the rooms below read them.
struct GlobalSaveData {
    std::array<uint32_t, kPageNumbers / 32> readMarks;
    std::array<SelMemEntry, kSelMemEntries> selMem;
};

// File layout: a 20-byte block (date, magic) scrambled into 28 bytes, then the clear areas.
inline constexpr size_t kGlobalFileSize = 6128;
inline constexpr size_t kGlobalMarksAt = 28;
inline constexpr size_t kGlobalFlagsAt = 2528;
inline constexpr size_t kGlobalValuesAt = 2928;
inline constexpr size_t kGlobalSelMemAt = 4528;
static_assert(kGlobalFlagsAt == kGlobalMarksAt + 2500 && kGlobalValuesAt == kGlobalFlagsAt + 400);
static_assert(kGlobalSelMemAt == kGlobalValuesAt + 1600 && kGlobalFileSize == kGlobalSelMemAt + 1600);

int32_t SAVwriteGlobal();
// Between passes: keeps what is waiting to be written (read marks not flushed yet) as the file
// it would be. An abrupt end (the process ended at once, perhaps in the middle of a pass, from
// another thread) writes only that, with SAVwriteWaiting.
void SAVtakeWaiting();
void SAVwriteWaiting();
// Takes a whole file image into memory: nullptr when it was taken, else the reason (memory
// unchanged).
const char* SAVloadGlobalImage(const uint8_t* file, size_t size);
int32_t SAVisPageRead(int32_t page);
// Sets the mark; the file takes it at once when it was not written in the last second, else
// with the next write, the next due check, save, close or end.
void SAVmarkPageRead(int32_t page);
// Writes read marks still waiting for the file (at a save, the close and the end).
void SAVflushReadMarks();
// Writes them when a second has passed since the last write (called at page starts and ends).
void SAVflushReadMarksIfDue();
// Writes them when another run of the game waits to read the file (asked each frame).
void SAVflushReadMarksIfAsked();
// Global save files written since start (each a durable replace, with its disk flushes).
int32_t SAVglobalFileWrites();
// The milliseconds the wait between mark writes is measured in; nullptr: the host's clock.
void SAVsetMarkClock(double (*clock)());
// Start state: everything zero, saving off.
void SAVglobalInit();
void SAVbindGlobalCommands();
