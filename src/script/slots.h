#pragma once
// Script slots: 31 fixed slots (1..31) and 63 cache slots (-1..-63) kept in most-recently-
// used order. Every module switch, call, return and external label lookup loads its
// target through SCRloadScript, which returns the slot at once when it is loaded.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled_image.h"
#include "script/decoded.h"
#include "script/script_state.h"
#include "script/slot_record.h"


// The slot record for a number, or null outside 1..31 and -1..-63.
inline ScriptSlot* SCRslot(int32_t slot) {
    if (slot >= 1 && slot <= kFixedSlots) return &gScript.slots[size_t(slot)];
    if (slot <= -1 && slot >= -kCacheSlots) return &gScript.cache[size_t(-slot)];
    return nullptr;
}

int32_t SCRloadScript(int32_t slot, std::string_view name);
int32_t SCRfindLoadedScript(int32_t slot, std::string_view name);
int32_t SCRassignSlot(int32_t slot, std::string_view name);
int32_t SCRpickVictim(int32_t slot, std::string_view name);
void SCRfreeSlot(int32_t slot);

// The requested name less its extension (the folder part kept).
std::string SCRbaseName(std::string_view name);
// Fills a slot's image and label hash from a checked image.
void SCRsetSlotImage(ScriptSlot& s, ScrImage img);
// The label target the hash gives for the identifier at the start of label, or -2.
int32_t SCRhashLookup(const ScriptSlot& s, std::string_view label);
