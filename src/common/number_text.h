#pragma once
// Integers in text as the data files write them: automatic base (decimal, "0x" hexadecimal,
// a leading 0 octal), an optional sign, and the unsigned reading when the signed one does
// not fit 32 bits (as a 32-bit C library's strtol then strtoul would give).
#include <cstddef>
#include <cstdint>

namespace gsx {

// Parses at text[pos]; on success advances pos past the number and returns true.
bool parseAutoInt32(const char* text, size_t size, size_t& pos, int32_t& value);

}  // namespace gsx
