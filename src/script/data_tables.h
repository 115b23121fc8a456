#pragma once
// Free-form data tables: multi-dimensional arrays of fixed-size records, each held in one
// slot of the data-table pool, allocated empty or loaded from a text table.
//
// Block layout: i32 id, i32 record bytes (a multiple of 4), i32 dimension count n,
// n x i32 dimensions, then the records; record number = i0 + d0 * (i1 + d1 * (i2 + ...)).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The parsed form of a text table: the records, one after another, and the record size.
struct TableText {
    int32_t recordBytes = 0;
    std::vector<uint32_t> words;  // record count * recordBytes / 4
    int32_t recordCount() const { return recordBytes > 0 ? int32_t(words.size() * 4 / size_t(recordBytes)) : 0; }
};

// Parses a text table by its format ("%d" integer, "%f" single-precision, "%Ns" a text
// field of N bytes). Never fails: an unreadable field is 0.
TableText TBLparseText(std::span<const uint8_t> text, std::string_view format);

void TBLfree(int32_t n);
// The block, or null: n out of range, a negative record size, a dimension of 0 or less, or a
// size that does not fit 32 bits. The slot's old block is freed first in every case. With no
// dimensions the table has one record; with a record size of 0 its records hold no words.
uint8_t* TBLalloc(int32_t n, int32_t id, int32_t recordBytes, std::span<const int32_t> dims);
// Loads file (kind "Dat") by format; the last dimension is set from the record count and
// written back into dims. Null when the file cannot be had, the text is empty or the
// dimensions are refused.
uint8_t* TBLloadText(int32_t n, std::string_view file, int32_t id, std::string_view format, std::span<int32_t> dims);
// The record at the indices (one per dimension), or null.
uint8_t* TBLelementPtr(int32_t n, std::span<const int32_t> indices);
// Record size in bytes of table n's records, 0 without a table.
int32_t TBLrecordBytes(int32_t n);
// Sub-commands 256 and 257: copy count words between the indexed record (from word
// firstWord) and the variables (from firstVar); the number of words copied. The record is
// named by one index per dimension: extra indices are ignored, missing ones are 0.
int32_t TBLcopyToVars(int32_t n, int32_t firstVar, int32_t firstWord, int32_t count, std::span<const int32_t> indices);
int32_t TBLcopyFromVars(int32_t n, int32_t firstVar, int32_t firstWord, int32_t count,
                        std::span<const int32_t> indices);

// Sub-command 0x8000: curve values into the table's records taken as 8-byte pairs
// (single-precision value, 0), from pair start: 4 passes of count / 4 pairs. args are the
// kind's own arguments (character, a, then r, or b, or lo and hi). Nothing is written past
// the table or when the character does not exist.
void TBLwriteCurve(int32_t n, int32_t kind, int32_t start, int32_t count, std::span<const int32_t> args);
