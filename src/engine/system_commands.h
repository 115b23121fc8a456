#pragma once
// The platform shell's system commands: quitting, message boxes, the window menu and the
// configuration command. They sit in the engine room because CfgCtrl reaches the window
// switch, the text room's tables, the sound masters and the save room's words.
#include <array>
#include <cstdint>

#include "script/script_types.h"

// The configuration pages: two integer sets and 16 strings of up to 255 bytes each.
struct CfgPage {
    int32_t first[16];
    char strings[16][256];
    int32_t second[16];
};
static_assert(sizeof(CfgPage) == 16 * 4 + 16 * 256 + 16 * 4);
inline constexpr int32_t kCfgPages = 4;

// A master volume level (clamped to 0-100) as a percentage along the volume curve.
int32_t SYSvolumePercent(int32_t level);
// The font query word: the slot that supplied fonts 0, 1 and 2 in bytes 0-2 (0xFF none),
// the default text code in byte 3.
int32_t SYSfontQuery();

void CmdGameEnd(ArgCursor& c);
void CmdMsgBox(ArgCursor& c);
void CmdWinMenu(ArgCursor& c);
void CmdCfgCtrl(ArgCursor& c);
void ENGbindSystemCommands();
