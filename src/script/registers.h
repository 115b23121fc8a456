#pragma once
// The register commands' operations on the variable table and text.
#include <cstdint>
#include <string>
#include <string_view>

// RegSetNum's text: value in the radix (2..36), padded or cut to width (negative: zero
// padding), optionally in full-width characters.
std::string REGformatNumber(int32_t fullWidth, int32_t width, int32_t radix, int32_t isSigned, int32_t value);
// RegStrCut's selection of the text src: mode 0 bytes, 1 and 2 whole characters within the
// byte range, 256 characters, 512 lines; the result fits room bytes (units that do not fit
// are skipped).
std::string REGcutText(std::string_view src, int32_t mode, int32_t start, int32_t length, size_t room);
// RegCopy: one by one in ascending order, inside the table only.
void REGcopy(int32_t dst, int32_t src, int32_t count);
// RegFill: count variables from dst.
void REGfill(int32_t dst, int32_t count, int32_t value);
// RegStrLen: var = byte length of the text stored from strvar (nothing unless both are valid).
void REGstrLen(int32_t var, int32_t strvar);

// RegCalc's arithmetic on two values of their kinds (bit 20 of flags: src is a float, bit 28:
// dst is a float); returns false when the operation leaves d unchanged.
bool REGcalc(uint32_t flags, int32_t& d, int32_t s);

// Copies a data file (kind "Dat") into the variables from dest on, starting at byte offset
// of the file: at most maxBytes bytes (the whole file when maxBytes <= 0), never past the
// table. Returns the bytes copied; 0 and "Data Load Error:[%s]\n" when the file is missing.
int32_t SCRloadDataFile(int32_t dest, int32_t maxBytes, std::string_view file, uint32_t offset);
