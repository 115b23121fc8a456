#pragma once
// What the engine calls and reads of the text and menu subsystem.
#include <array>
#include <cstdint>

#include "platform/shared_state.h"
#include "sound/shared_state.h"

// The configuration's text code and smoothing are in text/text_state.h.
// The message key masks and the hide words are in platform/shared_state.h.
void TXTmsgKeyMasksInit();

// The voice channels and the message option word of the message-window buttons are in
// sound/shared_state.h.

void MNUupdateFrame();
// KeyReset: refills the menu layer's copy of the input from the current input state, or
// clears it when the menu layer blocks the refresh.
void MNUrefreshInputFrame();
// The font builder at the engine's start; the glyph picture and the fonts at its shutdown.
void TXTinitFonts();
void TXTunloadGlyphPic();
void TXTdeleteFonts();
