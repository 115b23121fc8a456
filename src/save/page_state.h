#pragma once
// The current page and the visited pages: the page id and where its IPageStart stands, the
// history list with its choice bytes, the read state of this page and the one before, the
// auto-wait time and the page hook's label. The page snapshot stores the history, the
// start offset and the id; the text room keeps the page kind and the page's text state
// (text/msg_state.h).
#include <array>
#include <cstdint>
#include <string>

#include "text/shared_state.h"

inline constexpr int32_t kHistoryEntries = 6000;
inline constexpr uint8_t kNoChoice = 0xFF;

// Page flags of the page table.
inline constexpr int32_t kPageContinuation = 0x1;
inline constexpr int32_t kPageCutPoint = 0x2;
inline constexpr int32_t kPageKeepSnapshot = 0x10000;
inline constexpr int32_t kPageNoHistory = 0x20000;

struct HistoryList {
    std::array<int32_t, kHistoryEntries> ids;
    std::array<uint8_t, kHistoryEntries> choices;
};
// No visits, every choice byte kNoChoice.
HistoryList SAVemptyHistory();

// The page number of an id (bits 0-27) when it names a page of the table, else -1.
int32_t SAVpageNumber(int32_t pageId);
// The page table's flags of an id's page; 0 for no page or one outside the table.
int32_t SAVpageFlagsOf(int32_t pageId);
// The info-file key of a module name: the first used entry whose name starts, without
// regard to case, with the name up to and including the dot of its extension (the whole
// name without one); 0 when none.
int32_t SAVmoduleKey(const char* moduleName);
// The key of the module being run.
int32_t SAVrunningModuleKey();

// History upkeep of a page start: an earlier visit of the page in the same module goes with
// the pages after it up to the next cut point; a full list drops its oldest page with its
// continuation pages; then the page is appended.
void SAVhistoryVisit(int32_t pageId, int32_t moduleKey);
// Removes entries [first, last) and moves the later ones down.
void SAVhistoryErase(int32_t first, int32_t last);

// "IPageEnd" of the task the message replay runs: records the message, runs on into a
// continuation page or returns to the caller of "IMsgDisp".
void SAVreplayPageEnd();
// The replay's palette: 5 while it shows the target message, else 3.
void SAVreplayPalette();

// The page commands, the history commands and the message replay.
void SAVbindPageCommands();
void SAVbindHistoryCommands();
void SAVbindPageEndCommand();
void SAVbindReplayCommands();
