#pragma once
// The call stacks: 51 stacks of 32 frames. Stack i (0..49) belongs to the task at position i
// of the task list; stack 50 to the main task and any task not in the list. Frames keep
// the module's name and an offset, so a return works after the module moved slot.
#include <array>
#include <cstddef>
#include <cstdint>

struct CallFrame {
    char moduleName[32];   // as requested, extension included
    int32_t returnOffset;  // byte offset from the start of the module's instructions
};
static_assert(sizeof(CallFrame) == 36);
static_assert(offsetof(CallFrame, returnOffset) == 32);

inline constexpr int32_t kCallStackCount = 51;
inline constexpr int32_t kCallFrames = 32;
inline constexpr int32_t kMainCallSlot = 50;


// The stack of task n: its task-list position, else 50.
int32_t SCRcallSlotOf(int32_t n);
