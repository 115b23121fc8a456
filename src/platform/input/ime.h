#pragma once
// The input-method layer: the modes scripts request, applied once per pass, and the layer's
// own copy of the composition (split into display groups) and of the committed text, which
// the text-entry fields insert. Text is in the mode of gPlatform.imeTextWide (platform/platform_state.h).
#include <array>
#include <cstdint>

inline constexpr int32_t kImeBufferBytes = 4096;
inline constexpr int32_t kCompGroups = 7;

// What scripts ask for (IMMCtrl); -1 and 0 masks leave a mode as it is.
struct ImeRequests {
    int32_t enable = -1, open = -1, textEntry = -1;
    int32_t conversionMask = 0, sentenceMask = 0;
    int32_t limit = 32;  // longest composition, in bytes of the text mode
};

struct ImeState {
    int32_t attached = 0;  // the window's input context is taken
    int32_t enabled = 1, open = 0, active = 0;
    int32_t conversion = 0, sentence = 0;
    int32_t inFilter = 0;  // re-entry guard of the filter
};

// Groups: 0 converted before the target clause, 1 target not converted, 2 target converted,
// 3 input text, 4 converted after the target, 5 out of order and errors, 6 fixed; 0-4 in
// order are the composition as the player sees it.
struct ImeComposition {
    std::array<uint8_t, kImeBufferBytes> comp{}, attr{}, result{};
    int32_t compLen = 0, attrLen = 0, resultLen = 0;
    std::array<std::array<uint8_t, kImeBufferBytes>, kCompGroups> group{};
    std::array<int32_t, kCompGroups> groupLen{};
    int32_t cursor = 0;        // bytes into the composition
    int32_t groupBits = 0;     // bit g: group g holds text; 0x80: committed text arrived
    int32_t commitBudget = 0;  // bytes the current commit may still add (SDL splits long ones)
};

// Attributes of a composition's character units.
enum : uint8_t {
    kAttrInput = 0,
    kAttrTargetConverted = 1,
    kAttrConverted = 2,
    kAttrTargetNotConverted = 3,
    kAttrInputError = 4,
    kAttrFixedConverted = 5
};


// The requests' start state (IMMCtrl 0); the layer's start state is PLTresetState's.
void INPimeResetRequests();

int32_t INPimeEnable(int32_t on);
int32_t INPimeIsEnabled();
int32_t INPimeSetOpen(int32_t on);
int32_t INPimeSetActive(int32_t on);
int32_t INPimeIsActive();
int32_t INPimeSetConversion(int32_t conversion, int32_t sentence);
int32_t INPimeGetConversion(int32_t* conversion, int32_t* sentence);
// The conversion or sentence mode a mask selects (its lowest set bit), or -1.
int32_t INPimeConversionOf(int32_t mask);
int32_t INPimeSentenceOf(int32_t mask);

// A new composition (as the desktop gives it: text and attributes in the text mode, cursor in
// bytes); the layer keeps the previous one when the new one passes the limit.
void INPimeOnComposition(const uint8_t* comp, const uint8_t* attr, int32_t len, int32_t cursor);
// Committed text (one piece of a commit) in the text mode.
void INPimeOnCommit(const uint8_t* text, int32_t len);
// Takes the committed text away (the text entry inserted it).
void INPimeClearResult();
// Where the text entry's caret is, for the candidate window (page coordinates).
void INPimeSetCaretRect(int32_t x, int32_t y, int32_t w, int32_t h);
