#pragma once
// The movie layer: 8 slots that play movie files through the host's movies, each with up to
// four sources mixed in one window over the screen, and a 4-level stack of the slot table for display switches and
// popup menus. Main thread only; the layer composition takes a slot's lock while it draws from the slot's target
// surface.
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace host {
class MovieBytes;
}

inline constexpr int32_t kMovieSlots = 8;
inline constexpr int32_t kMovieSources = 4;
inline constexpr int32_t kMovieStackDepth = 4;
// Source flag: the opened name is an archive's entry, read in place (sound/movie_archive.h).
inline constexpr int32_t kMovieSourceArchived = 0x2;

struct MovieRectF {
    float left, top, right, bottom;  // fractions of the slot's shown width and height
};

struct MovieSlot {
    char requested[kMovieSources][260];  // the path each source's name resolved to
    char opened[kMovieSources][260];     // the loose file opened, the archived name, or none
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
// A source with kMovieSourceArchived reads bytes, or without them the entry path names.
int32_t MOVcreateGraph(int32_t slot, const char* path, int32_t sourceFlags,
                       std::shared_ptr<host::MovieBytes> bytes = nullptr);
int32_t MOVaddSource(int32_t slot, const char* path, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                     float alpha, std::shared_ptr<host::MovieBytes> bytes = nullptr);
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
// The position of a slot's first source (100 ns), -1 without one.
int64_t MOVposition(int32_t slot);
