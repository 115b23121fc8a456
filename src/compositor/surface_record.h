#pragma once
// The 1,008 numbered surface slots as the kernels see them: the record, the table and the
// lock. Every surface is 32 bits per pixel, bytes B, G, R, A, top row first. A record is made
// here (DXGLcreateSurfRec); creating, loading and freeing the slots is the graphics room's
// (graphics/surface.h).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "compositor/compositor_state.h"
#include "compositor/rect.h"

// Kind bits of SurfRec::flags and of the load flags.
constexpr uint32_t kSurfHeap = 0x80000000u;
constexpr uint32_t kSurfDib = 0x20000000u;
constexpr uint32_t kSurfDirect = 0x40000000u;  // asks for the display kind
constexpr uint32_t kSurfAsync = 0x10000u;
constexpr uint32_t kSurfLoaded = 0x20000u;
constexpr uint32_t kSurfLoadFailed = 0x40000u;

// The store of the surface freed last, when it is of this byte size: zeroed, or null. A fade
// or a page re-made at one size over and over reuses one store instead of the allocator's
// fresh pages each time. One store of kSpareStoreMin to kSpareStoreLimit bytes is kept;
// smaller ones cost the allocator little, and larger ones go back at once, so their
// untouched pages are never written.
inline constexpr size_t kSpareStoreMin = size_t(256) << 10, kSpareStoreLimit = size_t(8) << 20;
uint8_t* DXGLtakeSpareStore(size_t bytes);

// Gives a surface's pixel store of this many bytes back: kept as the spare store, or freed.
struct SurfStoreFree {
    size_t bytes = 0;
    void operator()(uint8_t* p) const;
};

// A cell of a surface's cell table: a source rectangle and its hot spot.
struct SurfCell {
    int32_t srcX, srcY, srcW, srcH, hotX, hotY;
};

struct SurfRec {
    bool ddSurface = false;  // the display kind's surface exists
    uint32_t flags = 0;
    uint32_t modeWord = 0;
    char name[32] = {};
    int32_t width = 0, height = 0;
    int32_t allocWidth = 0, allocHeight = 0;
    int32_t bitsPerPixel = 0, bytesPerPixel = 0;
    int32_t pitch = 0;
    int32_t byteSize = 0;
    uint32_t colourKey = 0xFFFFFF;
    uint32_t cellFlags = 0;
    SurfCell* cells = nullptr;  // owned when cellFlags bit 31 is set
    uint8_t* pixels = nullptr;  // display kind: valid only while locked
    RECT lockRect{};
    bool bitmap = false;  // the DIB section exists
    bool locked = false;
    // The pixel store of every kind, from calloc (or the spare store, cleared): fresh pages of
    // a large store stay untouched (and read as zero) until something draws into them.
    std::unique_ptr<uint8_t[], SurfStoreFree> memory;

    SurfRec() = default;
    SurfRec(const SurfRec&) = delete;
    SurfRec& operator=(const SurfRec&) = delete;
    ~SurfRec();
    bool isDisplayKind() const { return (flags & (kSurfHeap | kSurfDib)) == 0; }
};

constexpr int32_t kPrimarySurf = 1000, kBackPageSurf = 1001, kOtherPageSurf = 1002, kConvSurf = 1003;
inline bool DXGLinRange(int32_t n) { return n >= 0 && n < kSurfCount; }
// The record of slot n, or null for an empty slot or a number outside 0-1007.
inline SurfRec* DXGLsurf(int32_t n) { return DXGLinRange(n) ? gCompositorState.surfTable[size_t(n)].get() : nullptr; }
// A record of width x height zeroed pixels of the kind flags ask (the memory kind when they name
// none); null for a size whose bytes do not fit the record's 32-bit fields.
std::unique_ptr<SurfRec> DXGLcreateSurfRec(int32_t width, int32_t height, uint32_t flags);
// 1 when slot n holds pixels that can be drawn from or to.
int32_t DXGLisSurfValid(int32_t n);
uint8_t* DXGLlockRec(SurfRec* rec, int32_t on);
uint8_t* DXGLlock(int32_t n, int32_t on);
