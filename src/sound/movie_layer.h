#pragma once
// The movie layer: 8 slots that play movie files through the host's movies, each with up to
// four sources mixed in one window over the screen, the list of temporary copies, and a
// 4-level stack of the slot table for display switches and popup menus. Main thread only;
// the layer composition takes a slot's lock while it draws from the slot's target surface.
#include <array>
#include <cstdint>
#include <type_traits>

inline constexpr int32_t kMovieSlots = 8;
inline constexpr int32_t kMovieSources = 4;
inline constexpr int32_t kMovieTempEntries = 256;
inline constexpr int32_t kMovieStackDepth = 4;
// Source flag: the opened file is a temporary copy, deleted when the slot closes.
inline constexpr int32_t kMovieSourceTempCopy = 0x2;

struct MovieRectF {
    float left, top, right, bottom;  // fractions of the slot's shown width and height
};

struct MovieSlot {
    char requested[kMovieSources][260];  // the path each source's name resolved to
    char opened[kMovieSources][260];     // the file opened: that path, or a temporary copy
    int32_t sourceFlags[kMovieSources];
    int32_t windowShown;          // 1: the movie window is visible
    int32_t targetSurface;        // names the slot for the layer composition
    int32_t x, y, width, height;  // window rectangle; below 0: the video's own size
    int32_t loop;                 // at completion: 1 rewind and play again, 0 close
    int32_t playing, paused, positionSaved, pausedWhenSaved;
    int32_t hasGraph;     // the slot's sources exist (source 0 at least)
    int32_t streamCount;  // sources set up so far
    MovieRectF rects[kMovieSources];
    float alphas[kMovieSources];
    int32_t lockCreated;
    int64_t savedPosition;  // 100 ns units, taken by MOVpushState
};
static_assert(std::is_standard_layout_v<MovieSlot> && std::is_trivially_copyable_v<MovieSlot>);


int32_t MOVinit();
int32_t MOVreleaseAll();
// MOVreleaseAll for the game's end: a movie shown then leaves its last picture on the screen.
int32_t MOVreleaseAtGameEnd();
int32_t MOVcreateGraph(int32_t slot, const char* path, int32_t sourceFlags);
int32_t MOVaddSource(int32_t slot, const char* path, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                     float alpha);
int32_t MOVclose(int32_t slot);
int32_t MOVsetParams(int32_t slot, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t shown);
int32_t MOVsetUserValue(int32_t slot, int32_t loop);
int32_t MOVplay(int32_t slot);
int32_t MOVstop(int32_t slot);
int32_t MOVpause(int32_t slot, int32_t on);
int32_t MOVanyActive();
int32_t MOVpollEvents();
int32_t MOVfindBySurface(int32_t surface);
int32_t MOVpushState();
int32_t MOVpopState();
int32_t MOVtempListAdd(const char* path);
int32_t MOVtempListRemove(const char* path);
// Entries in use in the temporary-copy list (for tests).
int32_t MOVtempListCount();
// The position of a slot's first source (100 ns), -1 without one.
int64_t MOVposition(int32_t slot);
