#pragma once
// The 1,008 numbered surface slots and the primitive operations on them. Every surface is
// 32 bits per pixel, bytes B, G, R, A, top row first; the host display converts at present.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/rect.h"

// Kind bits of SurfRec::flags and of the load flags.
constexpr uint32_t kSurfHeap = 0x80000000u;
constexpr uint32_t kSurfDib = 0x20000000u;
constexpr uint32_t kSurfDirect = 0x40000000u;  // asks for the display kind
constexpr uint32_t kSurfAsync = 0x10000u;
constexpr uint32_t kSurfLoaded = 0x20000u;
constexpr uint32_t kSurfLoadFailed = 0x40000u;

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
    std::unique_ptr<uint8_t[]> memory;  // the pixel store of every kind

    SurfRec() = default;
    SurfRec(const SurfRec&) = delete;
    SurfRec& operator=(const SurfRec&) = delete;
    ~SurfRec();
    bool isDisplayKind() const { return (flags & (kSurfHeap | kSurfDib)) == 0; }
};

constexpr int32_t kSurfCount = 1008;
constexpr int32_t kPrimarySurf = 1000, kBackPageSurf = 1001, kOtherPageSurf = 1002, kConvSurf = 1003;
extern std::array<std::unique_ptr<SurfRec>, kSurfCount> gSurfTable;
inline bool DXGLinRange(int32_t n) { return n >= 0 && n < kSurfCount; }
// The record of slot n, or null for an empty slot or a number outside 0-1007.
inline SurfRec* DXGLsurf(int32_t n) { return DXGLinRange(n) ? gSurfTable[size_t(n)].get() : nullptr; }

struct DisplayMode {
    int32_t width = 0, height = 0, bitsPerPixel = 0;
    uint32_t flags = 0;  // 0x4 exclusive full screen, 0x100 emulation-only device
};
extern DisplayMode gDisplayMode;

struct DisplayModeRec {
    int32_t width, height, refreshRate, bitsPerPixel;
};
constexpr int32_t kModeTableSize = 4096;
extern std::array<DisplayModeRec, kModeTableSize> gModeTable;
extern int32_t gModeCount;
extern int32_t gBackPage;  // always 0: the back page is slot 1001

// Device.
int32_t DXGLinit(int32_t width, int32_t height, int32_t bits, uint32_t flags);
int32_t DXGLrelease();
int32_t DXGLcreateDevice(uint32_t flags);
int32_t DXGLsetDisplayMode(int32_t width, int32_t height, int32_t bits);
int32_t DXGLfindMode(int32_t width, int32_t height, int32_t bits);
int32_t DXGLcreatePrimary(int32_t width, int32_t height);
int32_t DXGLcreateBackBuffers(int32_t width, int32_t height);
int32_t DXGLreleaseAll();
// Shows the back page: the whole page (rects null or count 0) or count rectangles of it.
// 0 when the screen was lost.
int32_t DXGLpresent(int32_t page, const RECT* rects, int32_t count);

// Slots.
std::unique_ptr<SurfRec> DXGLcreateSurfRec(int32_t width, int32_t height, uint32_t flags);
int32_t DXGLcreateSurf(int32_t n, int32_t width, int32_t height, uint32_t flags);
int32_t DXGLfreeSurf(int32_t n);
int32_t DXGLnewSurfSlot(int32_t n);
int32_t DXGLisSurfValid(int32_t n);
void DXGLsetSurfName(int32_t n, const char* name);
void DXGLsetRecName(SurfRec& rec, const char* name);
uint8_t* DXGLlockRec(SurfRec* rec, int32_t on);
uint8_t* DXGLlock(int32_t n, int32_t on);
int32_t DXGLmapPage(int32_t n);
int32_t DXGLfillRect(int32_t n, const RECT* rect, uint32_t colour);
int32_t DXGLclipRect(RECT* adjusted, RECT* rect, const RECT* bound);
int32_t DXGLcopyRect(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key);
int32_t DXGLcopyRectEx(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key);

// Puts every table of the surface layer back in its start state (slots empty, no device).
void DXGLresetSurfaces();
