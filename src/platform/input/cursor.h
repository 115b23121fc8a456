#pragma once
// The mouse pointer: the system pointer showing a cursor file of the game, or the pointer
// that the cursor drawer paints from surfaces 998 and 999 (when no file is loaded), the wait
// cursors' frame tables, and the Mouse, MPos, MClip, MouseReset and CurCtrl operations.
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int32_t kCursorArrowHandle = -1;

// A frame of a wait cursor (or of the drawn pointer), in the pictures of surfaces 998/999.
struct WaitCursorFrame {
    int32_t duration;  // frames
    int32_t step;      // the next frame is this one + 1 + step
    int32_t srcX, srcY, width, height;
    int32_t hotX, hotY;
};
static_assert(sizeof(WaitCursorFrame) == 32);
inline constexpr int32_t kWaitCursorKinds = 8, kWaitCursorFramesPerKind = 16;

// Loads the pointer from a cursor file ("ANI", "CUR", then "OVL"; the name, then
// "Cursor\" + the name, loose files only); none or "" forgets it.
void INPloadCursor(const char* name);
// Chooses the system pointer; unless forced, only when the choice changed. Also moves an
// animated cursor on to its next frame when that is due.
void INPupdateCursor(int32_t force);
// Moves the system pointer to a game position.
int32_t INPsetMousePos(int32_t x, int32_t y);
int32_t INPsetCursorPos(int32_t x, int32_t y);
// Advances a wait-cursor kind by `frames` and returns its frame to show. Frames of no
// duration and steps leading outside the kind's 16 frames restart the kind at frame 0.
const WaitCursorFrame& INPadvanceWaitCursor(int32_t kind, int32_t frames);

// The commands.
void INPmouseCmd(int32_t value, const char* file);                   // Mouse (file may be null)
void INPmPos(int32_t x, int32_t y);                                  // MPos
void INPmClip(int32_t x, int32_t y, int32_t width, int32_t height);  // MClip
void INPmouseReset();                                                // MouseReset
// CurCtrl: 0x101 (file), 0x103 (kind, frame, source x, y, width, height, hot x, hot y,
// duration, step), 0x203 (entry, kind). Out-of-range indices do nothing.
void INPcurCtrl(int32_t sub, std::span<const int32_t> args, const char* file);

// Lets go of a loaded cursor file and forgets what the desktop was last told; the words in
// gPlatform are PLTresetState's.
void INPforgetCursorFile();
