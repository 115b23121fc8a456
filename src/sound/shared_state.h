#pragma once
// The words the sound manager and every room above it read, kept here, in the lowest room
// that reads them: the text room's message-window buttons set the voice channels and the
// message option word, the save room's page start sets the page's read mark.
#include <array>
#include <cstdint>

// The channels of the four voice slots and the message option word (bit 0 voices on unread
// pages, bit 1 on pages read before).
extern std::array<int32_t, 4> gVoiceChannels;
extern uint32_t gMsgOptions;
// 1 when the current page was read before (the read marks).
extern int32_t gPageRead;
