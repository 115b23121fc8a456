#pragma once
// Simulation actions: a table of actions with their availability conditions, the success
// roll and the outcome, all working on script variables that register tables name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/zero_array.h"
#include "script/script_types.h"

inline constexpr int32_t kSlgActionMax = 1024;

struct SlgAction {
    int32_t id;
    int32_t kind;
    char name[64];
    char text1[256];
    char text2[1024];
    char text3[1024];
    int32_t requirementMask;
    int32_t flags;
    int32_t stateMask;
    int32_t excludedMask;
    int32_t slotMask;
    int32_t rowCode;
    int32_t place;
    int32_t attributes[8];
    int32_t prerequisites[8];
    int32_t requiredItems[8];
    int32_t statWeights[8];
    int32_t minSum, valueAtMin, maxSum, valueAtMax;
    int32_t firstDay;
    int32_t lowerLimits[16];
    int32_t endDay;
    int32_t upperLimits[16];
    int32_t changes[16];
};
static_assert(std::is_standard_layout_v<SlgAction>);
static_assert(offsetof(SlgAction, requirementMask) == 2376 && offsetof(SlgAction, attributes) == 2404);
static_assert(offsetof(SlgAction, minSum) == 2532 && offsetof(SlgAction, changes) == 2684 && sizeof(SlgAction) == 2748);

// Record flags.
enum : uint32_t {
    kSlgFracStrain1 = 0x1,
    kSlgFracStrain2 = 0x2,
    kSlgCountUnaffordable = 0x4,
    kSlgCheckFifthWord = 0x8,
    kSlgIdUnsigned = 0x100,
    kSlgRepeatable = 0x400,
    kSlgSamePlace = 0x10000,
    kSlgPlaceOfRow2 = 0x20000,
    kSlgPlaceOfRow1 = 0x40000,
    kSlgPartnerGood = 0x100000,
    kSlgPartnerPoor = 0x200000,
    kSlgOwnGood = 0x400000,
    kSlgOwnPoor = 0x800000,
    kSlgAnyState = 0x10000000,
    kSlgInverted = 0x80000000,
};

// Availability bits.
enum : uint32_t {
    kSlgNeedsRequirement = 0x1,
    kSlgNeedsState = 0x2,
    kSlgExcludedState = 0x4,
    kSlgDone = 0x8,
    kSlgNoSlot = 0x10,
    kSlgWrongPlace = 0x20,
    kSlgPrerequisites = 0x40,
    kSlgItems = 0x80,
    kSlgOutOfDate = 0x100,
    kSlgSumOutside = 0x200,
    kSlgPartner = 0x1000,
    kSlgValueFirst = 0x8000,  // << i for tested value i
    kSlgNotARecord = 0x10000000,
    kSlgUnavailable = 0x80000000,
};

struct SlgState {
    gsx::ZeroArray<SlgAction, kSlgActionMax> actions;  // 2.8 MB, made at the first use
    int32_t count = 0;
    std::array<int32_t, 8> regA{};
    std::array<int32_t, 8> regB{};
    std::array<std::array<int32_t, 8>, 8> regC{};
};

// The action day number: (year × 12 + month) × 30 + day, wrapping like script arithmetic.
int32_t SLGactionDay(int64_t year, int64_t month, int64_t day);

uint32_t SLGcheckAction(int32_t n, int32_t slot, int32_t* row);
int32_t SLGrollAction(int32_t r, int32_t n, int32_t g, uint32_t availability, int32_t roll);
// The outcome of row r's last roll; flags as "SLGPrmCtrl" sub 80 takes them.
void SLGapplyOutcome(int32_t r, uint32_t flags);

void CmdSLGPrmCtrl(ArgCursor& c);
