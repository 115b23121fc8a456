#pragma once
// Character menus: choices whose items are characters with a highlight picture. Two sets,
// Menu and SMenu, share one implementation over their own tables.
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int32_t kMenuItems = 32, kMenuPartners = 16;

// The tables of one set, in the order and size the page snapshot stores the Menu set's.
struct CharMenuTables {
    int32_t chars[kMenuItems];        // highlight character of each item
    int32_t ids[kMenuItems];          // non-zero: the item takes part in the pointer test
    int32_t partners[kMenuPartners];  // companion characters
    int32_t partnersSpare[kMenuPartners];
    int32_t count;  // companions in use, 0..16
    uint32_t states[kMenuItems];
    int32_t rect[4];  // left, top, right, bottom (right and bottom exclusive)
};
static_assert(std::is_standard_layout_v<CharMenuTables> && sizeof(CharMenuTables) == 532);
static_assert(offsetof(CharMenuTables, ids) == 128 && offsetof(CharMenuTables, partners) == 256);
static_assert(offsetof(CharMenuTables, count) == 384 && offsetof(CharMenuTables, states) == 388);
static_assert(offsetof(CharMenuTables, rect) == 516);

// The engine's own sounds a character menu plays, each with the bits of the menu's flags that
// ask for it: the move, the decision and the cancels.
struct CharMenuSound {
    uint32_t flags;
    const char* name;
    int32_t channel;
};
inline constexpr CharMenuSound kMenuMoveSound{0x1, "SEcmove", 31}, kMenuOkSound{0x2, "SEok", 30},
    kMenuCancelSound{0x8 | 0x20 | 0x80, "SEcancel", 29};

// Item state bits.
inline constexpr uint32_t kMenuPresent = 0x80000000, kMenuDisabled = 0x40000000;
inline constexpr uint32_t kMenuForcedOn = 0x08000000, kMenuForcedOff = 0x04000000;
inline constexpr uint32_t kMenuHovered = 0x2000, kMenuLitNow = 0x800, kMenuUnlit = 0x400, kMenuFrameBit = 0x8000;

struct CharMenuSet {
    CharMenuTables tables{};
    int32_t pressItem = -1;      // item under the pointer at the last decide press; 255 none
    int32_t partnersMarked = 0;  // companions marked changed in this run
    bool isMenu = true;          // the Menu set (message-window requests, poll mode, variable 94)
};

// One frame of a run: the count n, the result variable, the flags and the two mask surfaces.
// True while the run goes on (the command waits).
bool MNUcharMenuFrame(CharMenuSet& s, int32_t n, int32_t var, uint32_t flags, int32_t maskA, int32_t maskB);

void MNUbindCharMenuCommands();
