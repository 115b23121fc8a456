#pragma once
// The text room's state, in one record: the font tables, the glyphs, the windows, the speakers,
// the palettes, the drawing's boxes, the message words, the page escapes, the backlog, the text
// entry and the menus. TXTresetState puts all of it back to these defaults, so a word added here
// is reset with the rest. The host's fonts (fonts.h) are resources, not state.
#include <array>
#include <cstdint>

#include "common/zero_array.h"
#include "compositor/rect.h"
#include "text/button_menu.h"
#include "text/escapes.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/history_ctrl.h"
#include "text/menu_chars.h"
#include "text/msg_state.h"
#include "text/mwbt.h"
#include "text/palettes.h"
#include "text/speakers.h"
#include "text/text_draw.h"
#include "text/text_entry.h"
#include "text/text_snapshot.h"
#include "text/text_window.h"

// The text-entry fields; a game start empties them alone.
struct TextEntryState {
    std::array<TextEntryField, kTextFields> fields{};
    int32_t curField = 0;
};

// The character menus, the button menus' call words, the menu layer's frame and the
// message-window buttons (the button menus' records are apart: they are 8 MB).
struct MenuState {
    CharMenuSet menuSet{};
    CharMenuSet sMenuSet{.isMenu = false};
    // The input frame whose press or release ended a run of either set; -1 none. A tap shows
    // its press and its release in one frame, so a run begun again in that frame (a script
    // that goes straight back to its menu) would take the same tap again: it takes no edges
    // until the next.
    int64_t edgesTakenFrame = -1;

    // The argument block and string buffers that a MenuCtrl call's left-out arguments keep.
    std::array<int32_t, 16> ctrlArgs{};
    char ctrlStrings[2][260] = {};
    // The menu mode, the pointer it holds and the mouse as the items see it in this frame.
    int32_t mode = 0;
    std::array<int32_t, 2> pointer{};
    std::array<int32_t, 2> mouse{};
    PointerMove pointerMove{};
    MenuInputFrame input{};
    int32_t inputBlock = 0;
    uint32_t keyPulseControl = 0;
    std::array<int32_t, 16> keyPulseWords{};
    std::array<KeyPulseChannel, 16> keyPulseChannels{};

    std::array<int32_t, kMwbtCount> mwbtChars{};
    std::array<int32_t, kMwbtCount> mwbtBaseCells{};
    std::array<int32_t, kMwbtCount> mwbtHitChars{};
};

struct TextState {
    // The font slots and sizes the scripts set, and the faces the font builder chose.
    std::array<int32_t, kFontSlots> fontSlotEnabled{};
    std::array<std::array<std::array<char, kFontNamePartBytes>, kFontNameParts>, kFontSlots> fontNameParts{};
    std::array<std::array<int32_t, 16>, kFontSlots> fontFallback{};
    // Indexed by the position of the wanted name part that found the face: low byte the
    // rotation code (1, 2, 3: 90, 180, 270 degrees), bit 24 italic.
    std::array<int32_t, 16> fontStyle{};
    std::array<FontSize, kFontSizeEntries> fontSizes{};
    std::array<FontCodeEntry, kFontCodes> fontCodeMap{};
    std::array<std::array<int32_t, kFontSizeEntries>, kFontSlots> fontFaceChoice{};
    std::array<std::array<int32_t, kFontSizeEntries>, kFontSlots> fontFallbackUsed{};

    int32_t glyphPicSurface = 0;
    std::array<char, 260> glyphPicFile{};
    std::array<GlyphChar, kGlyphs> glyphChars{};
    // Cell number by glyph, size entry and font slot; -1 none.
    std::array<std::array<std::array<int32_t, 16>, 32>, kGlyphs> glyphMap{};
    // Source x, y, width, height, hot spot x, y by cell and variant (2 x double + shadow).
    std::array<std::array<std::array<int32_t, 6>, 4>, kGlyphCells> glyphCells{};

    std::array<TextWindow, kTextWindows> windows{};
    TextWindow* curWindow = nullptr;
    int32_t curWindowId = 0;
    int32_t defaultTextCode = 0;
    // The text code and the smoothing the configuration asks for: set before a game starts.
    int32_t configTextCode = 0;
    int32_t noSmoothText = 0;

    std::array<std::array<std::array<char, kSpeakerNameBytes>, 8>, kSpeakers> speakerNames{};
    std::array<std::array<int32_t, 4>, kSpeakers> speakerColours{};
    std::array<int32_t, kSpeakers> speakerNameSel{};
    std::array<int32_t, kSpeakers> speakerVoiceFlag{};
    std::array<int32_t, 4> voiceSlotChars{};

    std::array<std::array<uint32_t, 256>, kTextPalettes> palettes{};
    int32_t curPalette = 0;  // 0-6

    TextExtents msgRect{};
    TextExtents extents{};
    // The box of every pixel the drawing wrote, in pixels of the surface drawn into, shadows,
    // marks and the ink of glyphs wider than their cells included; empty when nothing was
    // written. It only grows: whoever reads it empties it first.
    RECT ink{};
    // While a print draws its text as bits: the plane the covered pixels set, in place of the
    // pixels of the surface drawn into (which has the plane's size).
    uint64_t* printBits = nullptr;
    int64_t printBitStride = 0;

    std::array<MsgHideEntry, kMsgHideEntries> msgHideList{};
    int32_t msgHideCount = 0;
    int32_t msgHideRequest = 0;  // 1 hide and remember, 2 hide only
    int32_t msgShowRequest = 0;  // 1 show and restore, 2 show only
    int32_t textQualitySaved = 0;
    // Playback settings, [0] for a page never read, [1] for a page read before.
    std::array<int32_t, 2> textSpeed{};
    std::array<int32_t, 2> autoWait{};
    std::array<TextExtents, kMsgObjects> msgRectObj{};
    std::array<int32_t, 4> msgVoice{};
    std::array<std::array<int32_t, 4>, kMsgObjects> msgVoiceObj{};
    std::array<int32_t, 2> msgFace{};
    // Pen offsets the name plate and the backlog set; every text command clears both.
    PenOffset penAdjust{}, penAdjust2{};
    // The window the message replay writes into (the save room's replay sets it).
    int32_t replayWindow = 0;
    // The page's own text state, kept by the page commands and read by the text escapes: bit 0x1
    // a fresh page, 0x10 a continuation page, 0x2 and 0x20 a face recorded, 0x40 the line name
    // plate drawn.
    int32_t pageTextState = 0;
    // 1 once the page's first voice went into msgVoice.
    int32_t pageVoiceDone = 0;
    // The page kind the next page id carries in bits 28-31, and the one a replayed page carries.
    int32_t pageKind = 0;
    int32_t replayPageKind = 0;

    // Per page kind: 0x80 no faces, and the name-plate bits the line plate reads.
    std::array<int32_t, kPageKinds> pageKindFlags{};
    FaceConvTable faceConv{};

    // Per row: flags, character, reset surface, base cell, alternate surface, alternate cell, ...
    BacklogTable backlogParts{};
    // Per button row: state and shown state; rows 0 and 1: this frame's and the last layout's values.
    BacklogTable backlogPartStates{};

    TextEntryState entry;
    MenuState menus;
    // 8 MB, made at the first use of a menu.
    gsx::ZeroArray<ButtonMenu, kButtonMenus> buttonMenus;
};

extern TextState gText;

// Frees the glyph picture and the host's fonts, then puts the whole text state back to its
// defaults in place, with the words of the lower rooms that the text room sets (text quality,
// message hiding, cursor hiding, key masks, message options, voice channels). Not for a game
// start: that empties the text entry alone, and keeps the configuration's words.
void TXTresetState();
