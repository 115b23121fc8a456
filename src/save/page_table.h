#pragma once
// The page table: for each page number the info-file key of its script, the byte offset of
// its IPageStart statement from the script's code base, and its flags. Built by "IPageInit"
// from the cache file PageInfo of the compiled scripts (ScrBin), else by scanning the listed
// scripts.
#include <array>
#include <cstddef>
#include <cstdint>

struct ScriptSlot;

inline constexpr int32_t kPageTableSize = 20000;
inline constexpr size_t kPageInfoSize = 240008;

int32_t SAVbuildPageTable();
// Fills the table from a PageInfo image; false (table unchanged) when it is not one.
bool SAVreadPageInfo(const uint8_t* data, size_t size);
// The page number of a page id (bits 0-27), or -1 when it is no index of the table.
int32_t SAVpageIndex(int32_t pageId);
// The statement's byte offset from the code base, -1 for a page outside the table; flags
// gets the page's flags when given.
int32_t SAVgetPageOffset(int32_t pageId, int32_t* flags = nullptr);
// Whether instruction ip of the module starts an IPageStart statement of page number page.
bool SAVisPageStartAt(const ScriptSlot& s, int32_t ip, int32_t page);
// The first instruction of the module's IPageStart statement of page number page nearest
// instruction nearIp (the earlier of two as near), or -1 when the module holds none.
int32_t SAVnearestPageStart(const ScriptSlot& s, int32_t page, int32_t nearIp);
void SAVbindPageTableCommands();
