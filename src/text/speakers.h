#pragma once
// The speaker table: per speaker eight names (four pairs of a name and its reading), four
// name-plate colours, the face's name-plate selector and the global flag of its voice; and
// the characters of the four voice slots.
#include <array>
#include <cstdint>

#include "script/script_types.h"

inline constexpr int32_t kSpeakers = 128;
inline constexpr int32_t kSpeakerNameBytes = 32;

// Name i (0-7) of speaker n; "" outside the table.
const char* TXTspeakerName(int32_t n, int32_t i);

void CmdVoiceChrSet(ArgCursor& c);
void CmdVoiceChrGet(ArgCursor& c);
void CmdVoiceInit(ArgCursor& c);
