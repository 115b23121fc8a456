#pragma once
// The image cache: private copies of recently loaded pictures, keyed by resolved file name,
// within a byte budget derived from the machine's available memory.
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/surface.h"

struct CacheEntry {
    std::unique_ptr<SurfRec> image;
    int32_t age = 0;
    int32_t increment = 0;
};
constexpr int32_t kCacheEntries = 256;
extern std::array<CacheEntry, kCacheEntries> gImageCache;
extern int64_t gCacheBytes;
extern int32_t gCacheBudget;
// Physical %, virtual %, minimum, a fourth value (kept, no effect), maximum.
extern std::array<int32_t, 5> gCacheSettings;

int32_t DXGLcacheSetBudget(int32_t physicalPct, int32_t virtualPct, int32_t minimum, int32_t fourth, int32_t maximum);
// The budget rule alone, for the given available bytes.
int32_t DXGLcacheComputeBudget(uint64_t availPhysical, uint64_t availVirtual, const std::array<int32_t, 5>& settings);
int32_t DXGLcacheClear();
int32_t DXGLcacheFind(const char* name);
int32_t DXGLcacheAge(int32_t index, int32_t increment);
int32_t DXGLcacheDrop(int32_t index);
int32_t DXGLcacheStore(int32_t n, int32_t increment);
int32_t DXGLcacheFetch(int32_t n, int32_t index, int32_t increment);
// The same for a picture in a record of its own, in no slot.
int32_t DXGLcacheStoreRec(SurfRec& picture, int32_t increment);
int32_t DXGLcacheFetchRec(SurfRec& rec, int32_t index, int32_t increment);
// Available physical and virtual memory in bytes, as the system reports them.
void DXGLmemoryStatus(uint64_t& availPhysical, uint64_t& availVirtual);
// Empty cache, budget 0, settings 0.
void DXGLcacheReset();
