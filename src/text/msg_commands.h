#pragma once
// The message commands: message blocks and MsgOut, the message-window commands. Bound by
// the engine's registry through TXTbindMessageCommands.
#include <cstdint>
#include <string_view>

#include "script/script_types.h"

void TXTbindMessageCommands();
void TXTbindMsgWindowCommands();

// The first steps of every text command: the running task's window made current and,
// unless the task is being replayed, the stop requests serviced and the pen offsets cleared.
void TXTbeginCommand();
// Whether the current window shows its text progressively (the show-at-once test).
bool TXTprogressive();

// The task's text read position: 0 none, else the area in bits 28-29 (1 the module's data
// area, 2 the variable table, 3 the task's locals) and the byte offset + 1 below.
inline constexpr int32_t kMsgPosData = 1, kMsgPosVars = 2, kMsgPosLocals = 3;
int32_t TXTmsgPosOf(const ScrToken& operand);
// The text from a read position to its terminator or the end of its area ("" when invalid).
std::string_view TXTmsgText(int32_t pos);
// Bytes of the display unit at the start of text: 2 for '#', '\' or a lead byte with a
// second byte, else 1; 0 for empty text.
size_t TXTunitLength(std::string_view text);

void CmdOpenMsg(ArgCursor& c);
void CmdCloseMsg(ArgCursor& c);
void CmdMsgOut(ArgCursor& c);
