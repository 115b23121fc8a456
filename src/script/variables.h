#pragma once
// The 5,000 script variables. Strings are stored inline across consecutive variables: the
// bytes of variable n are bytes 4n .. 4n + 3 of the table (little-endian), NUL-terminated.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/well_known.h"
#include "script/script_state.h"


// Bounded access: indices outside 0..4999 read 0 and write nothing.
inline int32_t SCRgetVar(int32_t i) { return (i >= 0 && i < kVarCount) ? gScript.vars[std::size_t(i)] : 0; }
inline void SCRsetVar(int32_t i, int32_t v) {
    if (i >= 0 && i < kVarCount) gScript.vars[std::size_t(i)] = v;
}

// The text stored from variable var on, up to its terminator or the end of the table;
// empty when var is outside the table.
std::string SCRvarString(int32_t var);
// Stores text into the text area (var, size): at most size * 4 - 1 bytes and a terminator,
// never past the end of the table. A text that reaches the area's end never ends there in
// half a double-byte character. Nothing happens when var is outside the table or size is 0 or
// less. Returns the bytes stored before the terminator. Every command that stores text into
// the variables stores it through here.
size_t SCRstoreText(int32_t var, int32_t size, std::string_view text);

// Task-local variable i of task n; outside 0..63 or 0..1500: reads 0, writes nothing.
inline int32_t SCRgetLocal(int32_t n, int32_t i) {
    return (n >= 0 && n < kTaskCount && i >= 0 && i < kLocalCount) ? gScript.locals[size_t(n) * kLocalCount + size_t(i)]
                                                                   : 0;
}
inline void SCRsetLocal(int32_t n, int32_t i, int32_t v) {
    if (n >= 0 && n < kTaskCount && i >= 0 && i < kLocalCount) gScript.locals[size_t(n) * kLocalCount + size_t(i)] = v;
}
