#pragma once
// The text escapes of message blocks: pen, lines, pages and waits; fonts, colours and
// speed; names, faces, voices, ruby and stands. Each family binds its own handlers.
#include <array>
#include <cstdint>

#include "script/script_types.h"

inline constexpr int32_t kPageKinds = 15;
// Per page kind: 0x80 no faces, and the name-plate bits the line plate reads.
extern std::array<int32_t, kPageKinds> gPageKindFlags;
// The flags of a page kind; 0 outside the table.
int32_t TXTpageKindFlags(int32_t kind);

// Line feed, page clear and the line name plate, as the escapes and the page commands use them.
void TXTresetPage();
void TXTclearWindowText(bool whole);
enum class PlateForm { NewLine, Page };
void TXTdrawLinePlate(PlateForm form);
// Resets (every = false: only the empty ones of) the four extent rectangles to the pen.
void TXTresetExtents(bool every);

// Whether the running task is the one the message replay re-runs.
bool TXTreplayed();

void TXTbindEscapeCommands();
void TXTbindFontEscapes();
void TXTbindPageEscapes();
void TXTbindFaceEscapes();
void TXTescapesInit();
