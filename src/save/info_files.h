#pragma once
// The info-file table: a script-filled catalogue of files whose keys (id + 1) stand in for
// their names in saves, the page table and the music record. The table itself is in
// save/save_state.h (gSave.iFile*); its keys and names are what the picture loaders read.
#include <array>
#include <cstdint>

#include "save/picture_tables.h"

inline constexpr int32_t kInfoFileValues = 8;
inline constexpr int32_t kInfoFileStrings = 4;
inline constexpr int32_t kInfoFileStringSize = 256;

// Name of the first entry with this key, or nullptr (key 0 never matches).
const char* SAVinfoFileName(int32_t key);
int32_t SAVcountInfoFiles(uint32_t mask, const int32_t (&c)[8]);
// Table index of the n-th matching entry (n from 0), -1 when there are not that many.
int32_t SAVfindInfoFile(uint32_t mask, const int32_t (&c)[8], int32_t n);
// The key of the first used entry whose name agrees with path in its first n characters
// (n: path's length without its extension), or 0; that entry's name goes into name (empty
// when none).
int32_t SAVinfoFileKeyForPath(const char* path, char (&name)[32]);
void SAVbindInfoFileCommands();
