#pragma once
// What the platform calls of the text and menu subsystem.
#include <cstdint>

extern int32_t gMsgHidden;
extern uint32_t gCursorHide;
extern int32_t gConfigTextCode;
extern int32_t gNoSmoothText;

// The message key masks: masks 1..9 as MsgKeySet sets them (index 0 unused), the fixed
// action words of masks 3..6 (0x10000 clears both skip filters, 0x20000 selects the first,
// 0x40000 the second, 0x100000 clears mode bit 0x200000) and the key status word (0x4
// enables masks 3..6, 0x8 mask 7, 0x40 mask 8, 0x80 mask 9). Read by every input frame.
struct MsgKeyMasks {
    uint32_t mask[10];
    uint32_t action[4];
    uint32_t status;
};
extern MsgKeyMasks gMsgKeyMasks;
void TXTmsgKeyMasksInit();

void MNUupdateFrame();
// KeyReset: refills the menu layer's copy of the input from the current input state, or
// clears it when the menu layer blocks the refresh.
void MNUrefreshInputFrame();
// The font builder at the engine's start; the glyph picture and the fonts at its shutdown.
void TXTinitFonts();
void TXTunloadGlyphPic();
void TXTdeleteFonts();
