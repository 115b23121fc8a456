#pragma once
// The automatic character display: 20 slots each play up to eight steps on one target (a
// character, its task-local variables or a block of script variables) without a task of its
// own. The link, step and slot tables are stored word for word in the page snapshot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct AutoDBLink {
    int32_t kind;  // 0 script variables, 16 a character, 17 a character's task-local variables
    int32_t index;
};
static_assert(sizeof(AutoDBLink) == 8 && std::is_standard_layout_v<AutoDBLink>);

struct AutoDBStep {
    int32_t kind;
    uint32_t flags;
    int32_t p[15];  // words 2-16
};
static_assert(sizeof(AutoDBStep) == 68 && std::is_standard_layout_v<AutoDBStep>);
static_assert(offsetof(AutoDBStep, flags) == 4 && offsetof(AutoDBStep, p) == 8);

struct AutoDBSlot {
    int32_t link;
    int32_t steps[8];  // a negative number ends the list
    int32_t position;
    int32_t durations[8];
    int32_t timer;
    int32_t start[4];     // x, y, z, order key in the step's perspective space
    uint32_t factors[2];  // f32 bit patterns: the start scale factors
    int32_t unused25[2];
    uint32_t state;
    int32_t current[5];  // the tween's x, y, z, order, or the motion's f, x, y, z, order
    int32_t unused33[2];
};
static_assert(sizeof(AutoDBSlot) == 140 && std::is_standard_layout_v<AutoDBSlot>);
static_assert(offsetof(AutoDBSlot, position) == 36 && offsetof(AutoDBSlot, durations) == 40);
static_assert(offsetof(AutoDBSlot, timer) == 72 && offsetof(AutoDBSlot, start) == 76);
static_assert(offsetof(AutoDBSlot, factors) == 92 && offsetof(AutoDBSlot, state) == 108);
static_assert(offsetof(AutoDBSlot, current) == 112);

inline constexpr int32_t kAutoDBLinks = 1000, kAutoDBSteps = 10000, kAutoDBSlots = 20;

// State word bits.
inline constexpr uint32_t kAdbActive = 0x80000000u, kAdbBegun = 0x40000000u, kAdbFinished = 0x20000000u;
inline constexpr uint32_t kAdbFastForward = 0x400u, kAdbFirstFrame = 0x2u, kAdbResolve = 0x1u;
// Step flags.
inline constexpr uint32_t kAdbHold = 0x1u, kAdbRepeat = 0x2u, kAdbEndOnButton = 0x1000000u, kAdbEndOnSkip = 0x2000000u,
                          kAdbEndOnValue25 = 0x4000000u, kAdbLand = 0x10000000u;
// Step kinds.
inline constexpr int32_t kAdbColourCurve = 0x100F, kAdbTween = 0x1010, kAdbCrossFade = 0x1020, kAdbCharPicture = 0x2000,
                         kAdbPastePicture = 0x2001, kAdbMotionSetup = 0x2010, kAdbMotion = 0x2011;
// The cross-fade's surface and character.
inline constexpr int32_t kAdbFadeSurf = 993, kAdbFadeChar = 1493;

void ADBclearTables();
int32_t ADBreset();
int32_t ADBrefreshSlots();
int32_t ADBstartSlot(int32_t link, const std::array<int32_t, 8>& steps, const std::array<int32_t, 8>& durations);
int32_t ADBstopSlot(int32_t n);
int32_t ADBsetLink(int32_t n, int32_t kind, int32_t index);
int32_t ADBgetLink(int32_t* destination, int32_t n);
int32_t ADBsetStep(int32_t n, int32_t kind, const std::array<int32_t, 16>& values);
int32_t ADBgetStep(int32_t* destination, int32_t n);
// Slot < 0: every slot in order; otherwise that slot alone.
int32_t ADBupdate(int32_t slot);
// Finishes the current step of the active slots whose steps hold none (text shown at once).
void ADBhurrySlots();

// The page snapshot's part: the 20 slots, links 0-19 and steps 0-19, little-endian.
inline constexpr size_t kAdbSnapSlots = 0, kAdbSnapLinks = 20 * sizeof(AutoDBSlot);
inline constexpr size_t kAdbSnapSteps = kAdbSnapLinks + 20 * sizeof(AutoDBLink);
inline constexpr size_t kAdbSnapSize = kAdbSnapSteps + 20 * sizeof(AutoDBStep);
static_assert(kAdbSnapLinks == 2800 && kAdbSnapSteps == 2960 && kAdbSnapSize == 4320);
void ADBwriteSnapBlock(uint8_t* out);
// The slots look their links and steps up again at their next update.
void ADBreadSnapBlock(const uint8_t* in);
// After a load: an active slot whose step list reaches a step that does not end by itself
// before its end finishes its current step; then every slot is updated once.
void ADBresumeAfterLoad();
