#pragma once
// The save room's state, in one record: the info-file table, the save sets, the file names,
// the page table, the page and its history, the snapshot, the slot dates, the quick-save ring,
// the progress words and the global save. SAVresetState puts the room back to these defaults
// for a game start, so a word added here is reset with the rest; the progress words and the
// global save (the player's read marks) outlive it and have resets of their own.
#include <array>
#include <cstdint>
#include <limits>
#include <list>
#include <string>

#include "common/zero_array.h"
#include "graphics/rebuild_log.h"
#include "save/global_save.h"
#include "save/info_files.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/place_records.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/saved_places.h"
#include "save/save_sets.h"
#include "save/save_time.h"
#include "save/snapshot.h"

struct SavePageTable {
    std::array<int32_t, kPageTableSize> scriptKeys{};
    std::array<int32_t, kPageTableSize> offsets{};
    std::array<int32_t, kPageTableSize> flags{};
};

// The words the engine and input read: reset by SAVprogressInit, never by a game start.
struct SaveProgress {
    // The page-flag word OR-ed into every page.
    int32_t gblPageMode = 0;
    int32_t presentRequest = 0;
    int32_t skipPresentInterval = 0;
    int32_t pageHookMask = 0;
};

// The global save in memory and its file's bookkeeping: reset by SAVglobalInit only.
struct SaveGlobal {
    GlobalSaveData data{};
    // 1 when the global save file exists and is valid.
    int32_t on = 0;
    // The file the last read refused. A read leaves it where it is (start-up reads before the
    // game names its own magic); the first write that replaces it keeps a copy beside it.
    std::string refusedName;
    bool marksPending = false;                                      // the memory holds what the file does not
    double lastWriteMs = -std::numeric_limits<double>::infinity();  // none yet: marks are due at once
};

struct SaveState {
    // The info-file table (the keys and names are what the picture loaders read).
    std::array<int32_t, kInfoFiles> iFileKeys{};
    std::array<std::array<char, 32>, kInfoFiles> iFileNames{};
    std::array<std::array<int32_t, kInfoFileValues>, kInfoFiles> iFileValues{};
    // 1 MB, made at the first use.
    gsx::ZeroArray<std::array<std::array<char, kInfoFileStringSize>, kInfoFileStrings>, kInfoFiles> iFileStrings;
    int32_t iFileCount = 0;

    // The save sets. iSurfSet is written by the snapshot code: 0 free, else a surface number + 1.
    std::array<int32_t, kSurfListings> iSurfSet{};
    int32_t iSurfSetCount = 0;
    std::array<int32_t, kSaveSetEntries> iSSurfSet{};
    int32_t iSSurfSetCount = 0;
    std::array<int32_t, kSaveSetEntries> iChrSet{};
    int32_t iChrSetCount = 0;
    std::array<int32_t, kSaveSetEntries> iSChrSet{};
    int32_t iSChrSetCount = 0;

    std::array<SaveNameSet, 3> saveNames = SAVdefaultSaveNames();
    SavePageTable pageTable;

    // The current page (its id is in text/shared_state.h): the byte offset of its IPageStart
    // statement from its module's code base, and the visited pages.
    int32_t pageStartOffset = 0;
    HistoryList history = SAVemptyHistory();
    int32_t histCount = 0;
    // The current index: histCount after a page start, the replayed entry after "IHistGet".
    int32_t histIndex = 0;
    // 1 when the page before the current one was read before (gPageRead is in sound/shared_state.h).
    int32_t prevPageRead = 0;
    // Milliseconds spent in the current auto wait.
    int32_t autoWaitAcc = 0;
    // Pages left before a skip presents the screen again.
    int32_t skipPresentCountdown = 0;
    // The label a hooked page calls ("IQSaveCtrl" 128).
    std::string pageHookScript;
    std::string pageHookLabel;

    SaveSnapshot snapshot{};
    int32_t snapshotValid = 0;

    // The date of the last save written, checked or loaded in each slot (by its low byte); a
    // month of 0 marks a slot found empty or invalid.
    std::array<SaveTime, 256> slotDates{};
    // The label a slot load calls.
    std::string loadCallScript;
    std::string loadCallLabel;

    QuickSaveRing quickRing{};
    // A ring file that could not be deleted (a read-only game folder) counts as gone once read.
    bool ringFileKept = false;

    // The records kept in memory, and the alignments made for the last loads (up to 8, newest
    // first).
    KeptRecords kept;
    std::list<PlaceAlignment> alignments;

    SaveProgress progress;
    SaveGlobal global;
};

extern SaveState gSave;

// Puts the room's state back to its defaults for a game start, in place (the record is far too
// large for a copy on the stack); the progress words and the global save are kept.
void SAVresetState();
