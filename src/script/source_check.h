#pragma once
// What the compiler tells an author about source text that is not CP932 (Shift JIS): it
// compiles all the same, byte for byte, but its non-ASCII text would show as mojibake.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Calls warn with the 1-based line and a message for a UTF-8 byte-order mark at the start,
// and for each line that holds a byte no CP932 text has or that reads as UTF-8 text (a line
// once; past the first few lines one more warning counts the rest).
void SCRcheckSourceText(std::string_view source, const std::function<void(int32_t, const std::string&)>& warn);
