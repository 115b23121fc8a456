#pragma once
// Palettes and line tables in the data-table pool.
//
// A palette is an array of 32-bit colours 0x00RRGGBB (bytes blue, green, red, 0), one per
// entry; a palette file is that raw array. A line table is rows of 8 signed 32-bit integers,
// loaded from text.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

uint8_t* TBLallocPal(int32_t n, int32_t entries);
// Loads a palette file (kind "Graph"); entries gets the count (0 when it failed).
uint8_t* TBLloadPal(int32_t n, std::string_view file, int32_t& entries);
// Mode 1 blend, 2 add, 3 subtract (level 0..255), other modes set the colour.
uint32_t TBLmixPalEntry(uint32_t entry, uint32_t colour, int32_t mode, int32_t level);
void TBLsetPalEntry(int32_t n, int32_t index, uint32_t colour, int32_t mode, int32_t level);
// Every entry i with ((i & mask) | orValue) == match.
void TBLsetPalGroup(int32_t n, uint32_t mask, uint32_t orValue, uint32_t match, uint32_t colour, int32_t mode,
                    int32_t level);
// PalGet: count entries from start into count variables from var on (inside both).
void TBLgetPal(int32_t n, int32_t start, int32_t count, int32_t var);

uint8_t* TBLallocLTbl(int32_t n, int32_t rows);
// Parses line-table text into rows of 8 values.
std::vector<int32_t> TBLparseLTbl(std::span<const uint8_t> text);
// Loads a line table (kind "Dat"); rows gets the count (0 when it failed, leaving no table).
uint8_t* TBLloadLTbl(int32_t n, std::string_view file, int32_t& rows);
// LTblSet: the row's 8 values from variables var .. var + 7.
void TBLsetLTblRow(int32_t n, int32_t row, int32_t var);
// LTblSet2: value in column for rows row .. row + count - 1.
void TBLsetLTblColumn(int32_t n, int32_t row, int32_t count, int32_t column, int32_t value);

// Binds the palette, line-table and table-free commands into the command table.
void TBLbindTableCommands();
