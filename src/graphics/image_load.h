#pragma once
// Picture loading into surface slots: synchronous loads on the main thread and queued loads
// served by the background loader thread. The thread works on records of its own; only the
// main thread puts them into slots (DXGLloaderCollect).
#include <atomic>
#include <memory>
#include <cstdint>
#include <span>
#include <string>

struct SurfRec;

struct LoaderEntry {
    char name[260];
    uint32_t flags;  // 0x10000: a pending request
    int32_t cacheIncrement;
};
static_assert(sizeof(LoaderEntry) == 268);

extern std::atomic<int32_t> gLoaderPending;
extern std::atomic<int32_t> gLoaderAllowance;
extern std::atomic<int32_t> gLoaderPause;  // 0 running, 1 pause requested, 2 paused

int32_t DXGLloadSurf(int32_t n, const char* name, uint32_t flags, int32_t cacheIncrement);
// Loads a picture into a record of its own, in no slot, as a slot's load does: taken from
// the image cache when it is there, else read, decoded and offered to it. The name comes
// back resolved; null when the picture cannot be read or decoded.
std::unique_ptr<SurfRec> DXGLloadPicture(const char* name, uint32_t flags, int32_t cacheIncrement,
                                         std::string& resolved);
int32_t DXGLpauseLoader(int32_t on);
// Puts the pictures the thread has finished into their slots (main thread). Returns how many.
int32_t DXGLloaderCollect();
// The collection of a logic frame. On a virtual clock it first lets the thread serve every
// request it may take and waits for it, so that loads finish at the same frame every run.
int32_t DXGLloaderFrame();
// Sets how many more queued requests the thread may take (SAsyncCtrl mode 1).
void DXGLsetLoaderAllowance(int32_t allowance);
// 1 when slot n holds a queued load that has finished or failed (SAsyncCtrl mode 2).
int32_t DXGLisAsyncDone(int32_t n);
// A copy of queue entry n (for inspection).
LoaderEntry DXGLloaderEntry(int32_t n);
// Called by the main thread whenever it creates or frees slot n: a queued picture finished
// before that no longer belongs in the slot.
void DXGLslotChanged(int32_t n);
// Drops slot n's queued request, if any, so that it is never loaded (main thread).
void DXGLdropQueued(int32_t n);
// Stops the thread and empties the queue and counters: the start state.
void DXGLresetLoader();

// The kind bits normalised as record creation does: 0x40000000 dropped, no kind gives a DIB.
uint32_t DXGLnormaliseKind(uint32_t flags);
// What DXGLdecodePicture made of picture bytes.
constexpr int32_t kPictureUnreadable = 0;  // neither a PNG nor a readable BMP; nothing made
constexpr int32_t kPictureMade = 1;        // the pixels are in, or (no record) the surface could not be made
constexpr int32_t kPictureRefused = 2;     // a size the data cannot fill or memory may not hold; nothing made
constexpr int32_t kPictureFailed = 3;      // a PNG whose decode failed: a blank surface of its size
// Decodes picture bytes into a fresh record of the given kind. A BMP of a depth without a
// converter is made blank. When it makes no picture, *why (when given) says what is wrong with
// the bytes, for an author.
int32_t DXGLdecodePicture(std::span<const uint8_t> bytes, uint32_t flags, std::unique_ptr<SurfRec>& out,
                          const char** why = nullptr);
// Whether a picture of this size may have a surface: its bytes within what the cache may
// hold, or a floor that any picture may take.
bool DXGLpictureFitsMemory(int32_t width, int32_t height);
