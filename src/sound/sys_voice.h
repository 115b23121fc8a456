#pragma once
// System voices: groups 1-255 of up to 15 alternative entries, played by weighted random
// choice, as the last choice again, or by entry number.
#include <array>
#include <cstdint>
#include <string_view>

struct SysVoiceEntry {
    int32_t group;
    int32_t entry;
    int32_t lastChoice;  // entry 0 of a group only; entry 0 of group 0: the last of any group
    int32_t weight;
    int32_t flags;  // bit 0: enabled for random choice
    char fileName[260];
};

void SNDclearSysVoices();
void SNDdefineSysVoice(int32_t group, int32_t entry, int32_t weight, int32_t flags, std::string_view fileName);
// The entry played, or 0. Choice -1 weighted random, -2 the group's last, -3 the last of
// any group, else the entry number.
int32_t SNDplaySysVoice(int32_t ch, int32_t group, int32_t choice);
int32_t SNDisChannel7Playing(int32_t unused);
