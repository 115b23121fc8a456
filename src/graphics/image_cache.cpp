/*
 * Keeps copies of pictures in a fixed array and evicts the oldest when a new one would reach the
 * byte budget. A caller finds an entry by name and fetches it into a surface it has already made,
 * or stores the picture after loading it. Storing and fetching both advance the ages that choose
 * the next victim. The budget starts at 0, which refuses storage, so DXGLcacheSetBudget has to run
 * first.
 */
#include "graphics/image_cache.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

#include "common/cp932.h"
#include "platform/system/work_meter.h"

std::array<CacheEntry, kCacheEntries> gImageCache;
// Equals the sum of byteSize over the images held: storing adds, dropping subtracts and clearing
// zeroes it. Removing an image any other way would leave the budget test wrong.
int64_t gCacheBytes = 0;
int32_t gCacheBudget = 0;
std::array<int32_t, 5> gCacheSettings{};

void DXGLmemoryStatus(uint64_t& availPhysical, uint64_t& availVirtual) {
    availPhysical = 0;
    // The system's memory figures are a file to open and read.
    work::charge(work::kFileOpen + 2048 / work::kBytesPerUnit);
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    // Each line is a key, a number and a rest; getline discards the rest so the next read starts
    // on a key.
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:") {
            availPhysical = kb * 1024;
            break;
        }
    }
    // Still 0 when the file did not open or has no such line. Free RAM then stands in, a lower
    // figure as it leaves out reclaimable memory.
    if (availPhysical == 0) {
        struct sysinfo si {};
        if (sysinfo(&si) == 0) availPhysical = uint64_t(si.freeram) * si.mem_unit;
    }
    // The games size their cache against the 2 GiB user address space they were made for;
    // a 64-bit address space would make every virtual percentage meaningless.
    availVirtual = 0x7FFE0000ull;
}

int32_t DXGLcacheComputeBudget(uint64_t availPhysical, uint64_t availVirtual, const std::array<int32_t, 5>& s) {
    // The product is formed wide enough never to overflow; a negative setting stays negative
    // and so compares as a huge unsigned value, as the settings are sign-extended.
    auto pct = [](int32_t p, uint64_t avail) -> uint64_t {
        return uint64_t(int64_t((__int128)p * (__int128)avail / 100));
    };
    const uint64_t v = pct(s[1], availVirtual);
    const uint64_t p = pct(s[0], availPhysical);
    uint64_t u = std::max(p, v);
    u = std::max(u, uint64_t(int64_t(s[2])));
    // The maximum is applied last and so beats the minimum. With 10% of 1,000,000,000 and 5% of
    // 2,147,352,576 the larger share is 107,367,628; a maximum of 64,000,000 cuts it to that. A
    // maximum of 0 gives a budget of 0.
    u = std::min(u, uint64_t(int64_t(s[4])));
    // Kept as a non-negative 32-bit byte count.
    return int32_t(std::min<uint64_t>(u, INT32_MAX));
}

int32_t DXGLcacheSetBudget(int32_t physicalPct, int32_t virtualPct, int32_t minimum, int32_t fourth, int32_t maximum) {
    // Copies accepted under the old budget go first, so none can exceed the new one. The budget is
    // then fixed until the next call, whatever memory does.
    DXGLcacheClear();
    gCacheSettings = {physicalPct, virtualPct, minimum, fourth, maximum};
    uint64_t phys = 0, virt = 0;
    DXGLmemoryStatus(phys, virt);
    gCacheBudget = DXGLcacheComputeBudget(phys, virt, gCacheSettings);
    return 1;
}

int32_t DXGLcacheClear() {
    for (auto& e : gImageCache) e = CacheEntry{};
    gCacheBytes = 0;
    return 1;
}

int32_t DXGLcacheFind(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < kCacheEntries; ++i) {
        // strnlen bounds the read in case the name fills its array without a terminator.
        const auto& img = gImageCache[size_t(i)].image;
        if (img && gsx::equalsNoCase(std::string_view(img->name, strnlen(img->name, sizeof img->name)), name)) return i;
    }
    return -1;
}

// One tick of the clock: the entry just used returns to 0 and the others grow by their own
// increment, so a larger increment means earlier eviction and 0 means no ageing. A sum outside 0
// to INT32_MAX leaves the age as it was.
int32_t DXGLcacheAge(int32_t index, int32_t increment) {
    for (int32_t i = 0; i < kCacheEntries; ++i) {
        auto& e = gImageCache[size_t(i)];
        if (!e.image) continue;
        if (i == index) {
            e.age = 0;
            e.increment = increment;
        } else {
            const int64_t sum = int64_t(e.age) + e.increment;
            if (sum >= 0 && sum <= INT32_MAX) e.age = int32_t(sum);
        }
    }
    return 1;
}

int32_t DXGLcacheDrop(int32_t index) {
    if (index < 0 || index >= kCacheEntries) return 0;
    auto& e = gImageCache[size_t(index)];
    if (!e.image) return 0;
    // Must precede the reset, since the size is read from the image being freed.
    gCacheBytes -= e.image->byteSize;
    e.image.reset();
    e.age = 0;
    return 1;
}

int32_t DXGLcacheStore(int32_t n, int32_t increment) {
    SurfRec* slot = DXGLsurf(n);
    return slot ? DXGLcacheStoreRec(*slot, increment) : -1;
}

int32_t DXGLcacheStoreRec(SurfRec& picture, int32_t increment) {
    if (gCacheBudget <= 0 || increment < 0) return -1;
    const int64_t size = picture.byteSize;
    int32_t freeIdx = -1;
    // Each round notes the first free entry and the oldest image, then drops that image if there
    // is still no room. With a budget of 100, 70 held and 40 wanted, dropping a 30 leaves 40 + 40
    // = 80, which fits. Equal ages give up the lowest index.
    for (;;) {
        if (freeIdx >= 0 && gCacheBytes + size < gCacheBudget) break;
        int32_t victim = -1;
        for (int32_t i = 0; i < kCacheEntries; ++i) {
            const auto& e = gImageCache[size_t(i)];
            if (!e.image) {
                if (freeIdx < 0) freeIdx = i;
            } else if (victim < 0 || e.age > gImageCache[size_t(victim)].age) {
                victim = i;
            }
        }
        if (freeIdx >= 0 && gCacheBytes + size < gCacheBudget) break;
        if (victim < 0) break;
        DXGLcacheDrop(victim);
        if (freeIdx < 0) freeIdx = victim;
    }
    // The total must stay strictly below the budget. A picture that cannot fit even in an empty
    // cache ends here.
    if (freeIdx < 0 || gCacheBytes + size >= gCacheBudget) return -1;
    auto img = DXGLcreateSurfRec(picture.width, picture.height, picture.flags);
    if (!img) return -1;
    std::memcpy(img->name, picture.name, sizeof img->name);
    const uint8_t* sp = DXGLlockRec(&picture, 1);
    uint8_t* dp = DXGLlockRec(img.get(), 1);
    if (!sp || !dp) return -1;
    std::memcpy(dp, sp, size_t(std::min(img->byteSize, picture.byteSize)));
    gCacheBytes += img->byteSize;
    DXGLlockRec(img.get(), 0);
    gImageCache[size_t(freeIdx)].image = std::move(img);
    // Has to follow the move: ageing skips entries without an image, so the new one would keep its
    // predecessor's increment.
    DXGLcacheAge(freeIdx, increment);
    return freeIdx;
}

int32_t DXGLcacheFetch(int32_t n, int32_t index, int32_t increment) {
    SurfRec* slot = DXGLsurf(n);
    return slot ? DXGLcacheFetchRec(*slot, index, increment) : 0;
}

// The target is not resized: the caller creates it with the image's dimensions, and the copy stops
// at the smaller byte size.
int32_t DXGLcacheFetchRec(SurfRec& rec, int32_t index, int32_t increment) {
    if (index < 0 || index >= kCacheEntries || !gImageCache[size_t(index)].image) return 0;
    SurfRec* img = gImageCache[size_t(index)].image.get();
    std::memcpy(rec.name, img->name, sizeof rec.name);
    uint8_t* dp = DXGLlockRec(&rec, 1);
    const uint8_t* sp = DXGLlockRec(img, 1);
    if (dp && sp) {
        work::chargeCopy(std::min(img->byteSize, rec.byteSize));
        std::memcpy(dp, sp, size_t(std::min(img->byteSize, rec.byteSize)));
    }
    DXGLlockRec(img, 0);
    DXGLcacheAge(index, increment);
    return 1;
}

void DXGLcacheReset() {
    DXGLcacheClear();
    gCacheBudget = 0;
    gCacheSettings.fill(0);
}
