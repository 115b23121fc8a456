#pragma once
// Button menus: 64 menus of 64 items, each item a character with animated looks, a pointer
// test and 32 key bindings. Scripts address the records by 32-bit word index, so the layout
// is fixed word for word.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

inline constexpr int32_t kButtonMenus = 64, kButtonItems = 64;
inline constexpr int32_t kMenuHeaderWords = 285, kMenuItemWords = 499;
inline constexpr int32_t kMenuJumpSlots = 8, kItemBindings = 32;

struct ButtonBinding {
    uint32_t condition;  // action codes in bytes 0 and 1, then the trigger and exclusion bits
    int32_t params[3];
};

struct AnimEntry {
    int32_t cell, spare, duration, next;
};

struct ButtonMenuItem {
    int32_t number;
    int32_t kind;
    char name[32];
    char text[256];
    uint32_t flags;
    int32_t link;
    int32_t group, xOrder, yOrder, zOrder;
    int32_t values[4];
    uint32_t state;
    int32_t pointer[3];  // this frame's pointer values (-1 when not hit)
    int32_t hitValue;
    int32_t previous[4];  // words 85-88 of the previous frame
    int32_t spare93[16];
    int32_t character;
    int32_t surface;
    AnimEntry anim[8][8];  // strip = 2 × look + hovered, then frame
    int32_t frame;
    int32_t timer;
    int32_t hitSurface;
    int32_t hitCell;
    ButtonBinding bindings[kItemBindings];
};

struct ButtonMenu {
    int32_t number;
    int32_t value;
    char name[32];
    char text[260];
    uint32_t flags;
    int32_t spare76;
    int32_t values[4];
    uint32_t state;
    int32_t spare82[10];
    int32_t owner;
    char jumpModules[kMenuJumpSlots][32];
    char jumpLabels[kMenuJumpSlots][64];
    ButtonMenuItem items[kButtonItems];
};

static_assert(std::is_standard_layout_v<ButtonMenuItem> && sizeof(ButtonMenuItem) == 4 * kMenuItemWords);
static_assert(offsetof(ButtonMenuItem, flags) == 4 * 74 && offsetof(ButtonMenuItem, link) == 4 * 75);
static_assert(offsetof(ButtonMenuItem, values) == 4 * 80 && offsetof(ButtonMenuItem, state) == 4 * 84);
static_assert(offsetof(ButtonMenuItem, pointer) == 4 * 85 && offsetof(ButtonMenuItem, previous) == 4 * 89);
static_assert(offsetof(ButtonMenuItem, character) == 4 * 109 && offsetof(ButtonMenuItem, anim) == 4 * 111);
static_assert(offsetof(ButtonMenuItem, frame) == 4 * 367 && offsetof(ButtonMenuItem, hitSurface) == 4 * 369);
static_assert(offsetof(ButtonMenuItem, bindings) == 4 * 371);
static_assert(std::is_standard_layout_v<ButtonMenu>);
static_assert(offsetof(ButtonMenu, text) == 4 * 10 && offsetof(ButtonMenu, flags) == 4 * 75);
static_assert(offsetof(ButtonMenu, values) == 4 * 77 && offsetof(ButtonMenu, state) == 4 * 81);
static_assert(offsetof(ButtonMenu, owner) == 4 * 92 && offsetof(ButtonMenu, jumpModules) == 4 * 93);
static_assert(offsetof(ButtonMenu, jumpLabels) == 4 * 157 && offsetof(ButtonMenu, items) == 4 * kMenuHeaderWords);
static_assert(sizeof(ButtonMenu) == 4 * (kMenuHeaderWords + kButtonItems * kMenuItemWords));

// Menu flags (header word 75) and state (word 81).
inline constexpr uint32_t kBmDefined = 0x1, kBmInputOn = 0x2, kBmInputOff = 0x20, kBmLevelMask = 0xF00;
inline constexpr uint32_t kBmResume = 0x200000, kBmSuspend = 0x400000, kBmJump = 0x800000;
inline constexpr uint32_t kBmDisplayOn = 0x01000000, kBmDisplayOff = 0x10000000;
inline constexpr uint32_t kBmSuspended = 0x400000, kBmJumpSlotMask = 0xF0000;
// Item flags (word 74).
inline constexpr uint32_t kBiDefined = 0x1, kBiInputOn = 0x2, kBiInputOff = 0x20, kBiHitByte0 = 0x100,
                          kBiHitByte1 = 0x200, kBiHitByte2 = 0x400, kBiHitRelative = 0x800, kBiMissIsHit = 0x1000,
                          kBiStopTest = 0x2000, kBiOkSound = 0x10000, kBiCancelSound = 0x20000, kBiHoverSound = 0x40000,
                          kBiLookOn = 0x01000000, kBiLook2 = 0x02000000, kBiLook3 = 0x04000000,
                          kBiHoverSource = 0x08000000, kBiLookOff = 0x10000000, kBiHoverPartner = 0x40000000,
                          kBiFrozen = 0x80000000;
// Item state (word 84).
inline constexpr uint32_t kBsDecided = 0x1, kBsCancelled = 0x2, kBsPointerStepped = 0x4, kBsValueStepped = 0x8,
                          kBsSuspended = 0x400000, kBsLookMask = 0x03000000, kBsHovered = 0x10000000;

inline bool MNUinputOn(uint32_t flags) { return (flags & (kBmInputOn | kBmInputOff)) == kBmInputOn; }
inline int32_t MNUlevel(uint32_t flags) { return int32_t((flags & kBmLevelMask) >> 8); }
// Menu m's record, or null outside the table.
ButtonMenu* MNUmenu(int32_t m);
inline ButtonMenuItem* MNUitem(int32_t m, int32_t i) {
    ButtonMenu* r = MNUmenu(m);
    return r && i >= 0 && i < kButtonItems ? &r->items[size_t(i)] : nullptr;
}
// The linked item of the same menu when the flag is set and the link is 0..63, else the item.
inline ButtonMenuItem& MNUlinked(ButtonMenu& m, ButtonMenuItem& it, uint32_t flag) {
    return (it.flags & flag) && it.link >= 0 && it.link < kButtonItems ? m.items[size_t(it.link)] : it;
}

// A record's 32-bit word by index; the caller checks the index.
template <class R>
int32_t MNUgetWord(const R& r, int32_t i) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + 4 * size_t(i), 4);
    return v;
}
template <class R>
void MNUsetWord(R& r, int32_t i, int32_t v) {
    std::memcpy(reinterpret_cast<char*>(&r) + 4 * size_t(i), &v, 4);
}

struct PointerMove {
    uint32_t kind;  // low half the requested kind, high half the kind that finished
    int32_t startX, startY, targetX, targetY, step, length;
};
struct MenuInputFrame {
    uint32_t pressed, released, held, repeat, slowRepeat;
};

// Key pulses: 16 timed generators writing into the menu input frame while its input is blocked.
struct KeyPulseChannel {
    int32_t counter, step, count;
    int32_t d[6];
};
static_assert(sizeof(KeyPulseChannel) == 36);

// One item action; 1 when the code is known. params holds at least the action's parameters;
// used, when given, grows by how many it took.
int32_t MNUrunAction(int32_t menu, int32_t item, int32_t code, const int32_t* params, int32_t* used);
void MNUkeyPulseStep();
void MNUkeyPulseSetUp(uint32_t control, int32_t channel, int32_t value, int32_t count, const int32_t* d);

// MenuCtrl's sub-commands; wait is set when the command should run again next frame.
int32_t MNUcontrol(int32_t menu, int32_t sub, const std::array<int32_t, 16>& a, const char* str0, bool& wait);
void MNUbindButtonMenuCommands();
