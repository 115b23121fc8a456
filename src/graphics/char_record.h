#pragma once
// The character record: a sprite that is also a script task, and the table of 1,501.
//
// The 248 bytes are the stored form the page snapshot keeps, reserved words included.
// Script positions are handles, never pointers: pc is the instruction index + 1 inside the
// module in moduleSlot (0 = no script), msgPos the byte offset + 1 inside that module's
// data area (0 = no message in progress).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct CharRec {
    int32_t targetSurface;
    uint32_t groupMask1;
    uint32_t groupMask2;
    int32_t sourceSurface;
    uint32_t drawFlags;
    int32_t reserved20;
    int32_t x, y, z;
    int32_t orderKey;
    float ratio;
    int32_t srcX, srcY, srcW, srcH;
    int32_t hotX, hotY;
    float scaleX, scaleY, scaleZ;
    int32_t reserved80[3];
    int32_t shown;
    int32_t changed;
    int32_t extMode;
    int32_t extBlock;
    int32_t clipIndex;
    int32_t tone;
    int32_t alpha;
    int32_t alphaMode;
    uint32_t toneColour;
    uint32_t colourKey;
    int32_t work[4];
    int32_t reserved148[2];
    char moduleName[32];
    int32_t moduleSlot;
    int32_t pc;
    int32_t reserved196;
    int32_t msgPos;
    int32_t textWindow;
    int32_t waitTimer;
    int32_t loopSite;
    int32_t loopCount;
    int32_t visDepth;
    int32_t visStack[3];
    int32_t reserved236;
    int32_t layerKind;
    int32_t leader;
};
static_assert(sizeof(CharRec) == 248);
static_assert(offsetof(CharRec, sourceSurface) == 12);
static_assert(offsetof(CharRec, x) == 24);
static_assert(offsetof(CharRec, ratio) == 40);
static_assert(offsetof(CharRec, scaleX) == 68);
static_assert(offsetof(CharRec, shown) == 92);
static_assert(offsetof(CharRec, tone) == 112);
static_assert(offsetof(CharRec, colourKey) == 128);
static_assert(offsetof(CharRec, work) == 132);
static_assert(offsetof(CharRec, moduleName) == 156);
static_assert(offsetof(CharRec, moduleSlot) == 188);
static_assert(offsetof(CharRec, pc) == 192);
static_assert(offsetof(CharRec, msgPos) == 200);
static_assert(offsetof(CharRec, waitTimer) == 208);
static_assert(offsetof(CharRec, loopSite) == 212);
static_assert(offsetof(CharRec, visDepth) == 220);
static_assert(offsetof(CharRec, layerKind) == 240);
static_assert(offsetof(CharRec, leader) == 244);

inline constexpr int32_t kCharCount = 1501;
inline constexpr int32_t kMainTask = 1500;
inline constexpr int32_t kMaxCharTasks = 50;

// Entry n owns character n's record, or is empty.
extern std::array<std::unique_ptr<CharRec>, kCharCount> gCharTable;
// The running character tasks in start order; list position i is also call-stack slot i.
extern std::array<int32_t, kMaxCharTasks> gTaskList;
extern int32_t gTaskCount;

// The record of character n, or null (also for n outside 0..1500).
inline CharRec* SCRcharAt(int32_t n) { return (n >= 0 && n < kCharCount) ? gCharTable[size_t(n)].get() : nullptr; }
// (Re)creates character n with the defaults; null for n outside 0..1500.
CharRec* SCRcharAlloc(int32_t n);
// Stops n's task and frees its record; nothing when it does not exist.
void SCRcharFree(int32_t n);
// Starts (or restarts in place) n's task at instruction pc (index + 1) of the executing
// task's current module, with an empty call stack. 1 done; 0 when n does not exist or 50
// other tasks already run (the request is refused and nothing changes).
int32_t SCRstartChar(int32_t n, const char* moduleName, int32_t pc);
// Stops n's task (-1: every character 0..1499); later tasks move down the list with their
// call stacks.
void SCRstopChar(int32_t n);
// Position of n in the task list, or -1.
int32_t SCRtaskIndex(int32_t n);
// Frees every character and empties the task list.
void SCRcharTableInit();
