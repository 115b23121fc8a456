#pragma once
// A character: a sprite that is also a script task. The 248 bytes are the stored form of the
// page snapshot, so the layout, reserved words included, is fixed. The table, the task list
// and starting and stopping tasks are the script room's (script/char_table.h).
//
// Script positions are handles, never pointers: pc is the instruction index + 1 inside the
// module in moduleSlot (0 = no script), msgPos the byte offset + 1 inside that module's
// data area (0 = no message in progress).
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct CharRec {
    int32_t targetSurface = 1001;
    uint32_t groupMask1 = 0xFFFFFFFF;
    uint32_t groupMask2 = 0xFFFFFFFF;
    int32_t sourceSurface = 0;
    uint32_t drawFlags = 0x10003;  // bit 0x2: ignore the source pixels' alpha byte
    int32_t reserved20 = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t orderKey = 0;
    float ratio = 1.0f;
    int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int32_t hotX = 0, hotY = 0;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    int32_t reserved80[3] = {};
    int32_t shown = 0;
    int32_t changed = 0;
    int32_t extMode = 0;   // effect number + 1; 0 none
    int32_t extBlock = 0;  // parameter block number; 0 none
    int32_t clipIndex = 0;
    int32_t tone = 255;
    int32_t alpha = 255;
    int32_t alphaMode = 0;  // 0 plain, 1 blend, 2 add, 3 subtract
    uint32_t toneColour = 0;
    uint32_t colourKey = 0xFFFFFF;
    int32_t work[4] = {};
    int32_t reserved148[2] = {};
    char moduleName[32] = {};
    int32_t moduleSlot = 0;
    int32_t pc = 0;  // script positions are offsets, never pointers
    // A Loop counts: its site alone cannot say so, since 0 is a site too.
    int32_t loopRunning = 0;
    int32_t msgPos = 0;
    int32_t textWindow = 0;
    int32_t waitTimer = 0;
    int32_t loopSite = 0;
    int32_t loopCount = 0;
    int32_t visDepth = 0;
    int32_t visStack[3] = {};
    int32_t reserved236 = 0;
    int32_t layerKind = 0;
    int32_t leader = 0;
};
static_assert(sizeof(CharRec) == 248);
static_assert(std::is_standard_layout_v<CharRec>);
static_assert(offsetof(CharRec, drawFlags) == 16 && offsetof(CharRec, ratio) == 40);
static_assert(offsetof(CharRec, scaleX) == 68 && offsetof(CharRec, shown) == 92);
static_assert(offsetof(CharRec, tone) == 112 && offsetof(CharRec, colourKey) == 128);
static_assert(offsetof(CharRec, moduleName) == 156 && offsetof(CharRec, pc) == 192);
static_assert(offsetof(CharRec, visStack) == 224 && offsetof(CharRec, leader) == 244);
static_assert(offsetof(CharRec, loopRunning) == 196 && offsetof(CharRec, loopSite) == 212);
