#pragma once
// The window's size. The player may size the window (the page is scaled into it with its aspect
// kept, as in full screen): the first window is the largest whole multiple of the page that the
// desktop's density asks for and the work area holds comfortably; the size the window is left at
// is kept in a small file of its own beside the saves and brought back at the next start, never
// larger than the work area. The page itself stays gPlatform.screenWidth x gPlatform.screenHeight.
#include <cstdint>

// The file the size is kept in, in the save folder.
inline constexpr const char* kWindowSizeFile = "gsxwindow.dat";

// Sizes the window just made (in a window; nothing in full screen).
void SYSsizeWindow();
// Once shown, with the frame known: a window larger than the work area holds is made to fit it.
void SYSfitWindowSize();
// Sizes the window to n times the page (Alt+1, Alt+2, Alt+3), or the largest multiple below n
// that fits the work area; a maximised window is restored first. Nothing in full screen.
void SYSsetWindowMultiple(int32_t n);
// Keeps the window's size for the next start when it is not what the start gave it (in a
// window, not maximised, while global saving is on; nothing when the position is not
// remembered either).
void SYSkeepWindowSize();
