#pragma once
// The message-window buttons: up to 32 characters whose cells follow their state, with the
// button under the pointer found through hit-map pictures; and the key-wait sound settings.
#include <array>
#include <cstdint>

inline constexpr int32_t kMwbtCount = 32;

// The update of buttons 0 to count - 1 (count held to 0..32) with the allow masks of the four
// states; flag 0x40000 plays the cursor sound when a button becomes hovered.
void MWBTupdate(int32_t count, const std::array<uint32_t, 4>& allow, uint32_t flags);

void MWBTbindCommands();
