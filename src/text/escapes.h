#pragma once
// The text escapes of message blocks: pen, lines, pages and waits; fonts, colours and
// speed; names, faces, voices, ruby and stands. Each family binds its own handlers.
#include <array>
#include <cstdint>

#include "script/script_types.h"

inline constexpr int32_t kPageKinds = 15;
// The flags of a page kind; 0 outside the table.
int32_t TXTpageKindFlags(int32_t kind);

// Page clear and the line name plate of the current window, at drawing scale s as taken
// when the escape started.
void TXTresetPage(int32_t s);
void TXTclearWindowText(bool whole, int32_t s);
enum class PlateForm { NewLine, Page };
void TXTdrawLinePlate(PlateForm form, int32_t s);
// Resets (every = false: only the empty ones of) the four extent rectangles to the pen.
void TXTresetExtents(bool every, int32_t s);

// Whether the running task is the one the message replay re-runs.
bool TXTreplayed();

void TXTbindEscapeCommands();
void TXTbindFontEscapes();
void TXTbindPageEscapes();
void TXTbindFaceEscapes();
