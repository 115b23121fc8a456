#pragma once
// The platform room's state in one record, with its start values; PLTresetState puts all of
// it back at once, so a word added here cannot be left out of a reset. The words several rooms
// share (shared_state.h), the thread's own file error and the hooks are kept apart.
#include <array>
#include <cstdint>
#include <string>

#include "platform/files/archive.h"
#include "platform/files/scrambler.h"
#include "platform/input/cursor.h"
#include "platform/input/ime.h"
#include "platform/input/input_state.h"
#include "platform/system/app_info.h"
#include "platform/system/frame_timer.h"

// The window and frame words that input, the cursor, the runner and the draw pass read; the
// engine's window procedure and frame driver write them, and put them back with
// PLTresetWindowWords when the engine's own state is put back.
struct PlatformWindowWords {
    int32_t engineRunning = 0;
    int32_t fullScreen = 0;
    int32_t wheelDelta = 0;  // the wheel accumulator: the input poll reads and clears it
    int32_t screenWidth = 800, screenHeight = 600;
    int32_t framesThisPass = 0;  // logic frames the current pass runs
    int32_t framePresented = 0;
};

struct PlatformState : PlatformWindowWords {
    // The scrambler's key slots: [0] key 1, the transform's key; [1] key 2, the trailer's
    // second word.
    ScrambleKeySlot scrambleKeys[2] = {{0, 0}, {1, 0}};
    // The archive slots; written only at start-up (main thread), afterwards read by the main
    // thread and the loader thread without locks.
    std::array<ArchiveSlot, kArchiveSlotCount> archiveSlots{};
    int32_t mountedSlots = 0;  // archive slots used so far by start-up's mounting

    // 0: no cursor file is loaded; kCursorArrowHandle: the system arrow ("_arrow_"); 1: a file.
    int32_t cursorHandle = 0;
    // The loaded file's path, up to 31 bytes (kept in the page snapshot); empty when none.
    char cursorPath[32] = {};
    int32_t cursorMode = 0;   // Mouse's value; 0: the loaded pointer is not shown on its own account
    int32_t cursorShown = 0;  // 1 after Mouse 255, 0 after Mouse -255
    WaitCursorFrame waitCursorFrames[kWaitCursorKinds][kWaitCursorFramesPerKind] = {};
    // Entry 0: the kind of the drawn pointer; entry 1 + k: a text window's wait mark of kind k.
    int32_t waitCursorKind[8] = {};
    // The animation of each kind: its current frame and the frames counted on it.
    int32_t waitCursorFrame[kWaitCursorKinds] = {};
    int32_t waitCursorCounter[kWaitCursorKinds] = {};

    ImeRequests imeRequests{};
    ImeState imeState{};
    ImeComposition imeComp{};
    int32_t imeRedraw = 0;
    int32_t imeKeyClear = 0;
    // 1: composition and text-entry strings are 16-bit (set by the environment probe).
    int32_t imeTextWide = 1;
    InputState input{};

    // Operating-system code; this platform reports itself as the newest NT family (0x30501).
    int32_t osVersion = 0;
    // The game folder, without a trailing separator: the folder given on the command line, else
    // the executable's own. Every file name of the game is relative to it; the process's
    // working directory is never changed.
    std::string moduleDir;
    // The alternate search folder: empty, and set by nothing.
    std::string altDir;
    int32_t desktopWidth = 0, desktopHeight = 0;
    // Window caption and message-box caption (CP932): entry 0 of the application-info table.
    std::string appTitle = product::kTitle;

    // The frame pacing.
    int32_t framePeriodMs = 16;  // the length of one logic frame
    int32_t fastForward = 0;     // non-zero: fast mode (kept by page snapshots; nothing else sets it)
    int32_t frameCap = 8;        // most logic frames per pass: 1, 4, 8 or 16
    int32_t paceLastTick = 0;
    std::array<int32_t, 8> paceRing{};
    int32_t paceRingIndex = 0;
    int32_t paceRingSum = 0;
    int32_t waitVBlank = 1;
    int32_t logicFramesRun = 0, logicMs = 0, renderMs = 0;

    uint32_t randState = 0;  // the fast generator's state

    FrameTimer frameTimer{};
    int64_t qpcFrequency = 0;
    int32_t timerRefCount = 0;
};

extern PlatformState gPlatform;

// Puts the room back in its start state: the record above, the input devices, the key repeats
// and the pointer (a loaded cursor file is let go).
void PLTresetState();
// Puts the window and frame words alone back in their start state.
void PLTresetWindowWords();
